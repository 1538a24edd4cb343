// The title screen: the title, the main menu and the setup menu.
#pragma once

// Shows the title screen and runs its menus until the player starts a game (or quits).
void TitleScreen();
