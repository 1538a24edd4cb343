// The end of the program, as Quit and the last level end it.
#pragma once

[[noreturn]] void EndProgram();
