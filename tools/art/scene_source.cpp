/*
 * Paints a picture by running the lines of a text script in order over a canvas of palette
 * indices. ReadSceneSource builds a Painter, which reads the script and starts with a blank
 * screen-sized canvas; Paint then passes each line to Command, which checks its words, resolves
 * its colours and draws. Order counts: a size line can only be the first, the palette must precede
 * the commands that use colours and the font those that draw letters, and later drawing covers
 * earlier. Shapes reach the canvas through Put, which clips them.
 */
#include "tools/art/scene_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// 4 x 4 ordered dither thresholds: a gradient between two neighbouring ramp steps mixes them
// in a fixed pattern instead of banding.
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Canvas {
  PixelImage image;
  void Put(int x, int y, int colour) {
    // Shapes may hang over the edges or lie wholly outside, so the drawing loops need no bounds of
    // their own.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(colour);
  }
  // A position t (0 to 1) along ramp steps k0..k1, dithered at (x, y).
  static int RampAt(const ColourName& ramp, int k0, int k1, double t, int x, int y) {
    t = std::clamp(t, 0.0, 1.0);
    // k0 may be above k1; the steps then run downwards as t grows.
    double step = k0 + (k1 - k0) * t;
    double whole = std::floor(step);
    double part = step - whole;
    int k = static_cast<int>(whole);
    // For k0 = 2, k1 = 6 and t = 0.3 the step is 3.2. The threshold at (0, 0) is 0.5 / 16 = 0.03,
    // so that pixel gets step 4; at (1, 0) it is 8.5 / 16 = 0.53, and the pixel stays at 3. In
    // each 4 x 4 tile 3 of the 16 pixels take the higher step, close to the wanted 0.2.
    if (part > (BAYER[y & 3][x & 3] + 0.5) / 16.0) k += 1;
    int lowest = std::min(k0, k1), highest = std::max(k0, k1);
    return ramp.first + std::clamp(k, lowest, highest);
  }
};

// Holds what earlier lines set up for later ones: palette, font and canvas. Nothing is reset
// between runs, so one Painter serves one Paint.
class Painter {
 public:
  explicit Painter(const std::string& path) : file_(ReadSource(path)), folder_(FolderOf(path)) {
    canvas_.image.width = SCREEN_WIDTH;
    canvas_.image.height = SCREEN_HEIGHT;
    canvas_.image.pixels.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
  }

  PixelImage Paint(PaletteSource* palette) {
    for (const SourceLine& line : file_.lines) {
      Command(line);
      // Set after the line has run, so it is false only during the first one. Even a palette or
      // font line before "size" makes that line an error.
      painted_ = true;
    }
    // If the scene loaded no palette, the caller's object stays as it was.
    if (palette != nullptr && palette_) *palette = *palette_;
    return canvas_.image;
  }

 private:
  static std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }

  int Int(const SourceLine& line, size_t at, int lowest = -1000, int highest = 1000) {
    // The word is indexed without a check, so each command tests its word count before it asks for
    // a number.
    return ParseInt(file_, line, line.words[at], lowest, highest);
  }
  int Colour(const SourceLine& line, size_t at) {
    NeedPalette(line);
    return ResolveColour(*palette_, file_, line, line.words[at]);
  }
  void NeedPalette(const SourceLine& line) {
    if (!palette_) file_.Fail(line, "a palette line must come first");
  }
  void NeedFont(const SourceLine& line) {
    if (font_.empty()) file_.Fail(line, "text needs a font line first");
  }
  // The ramp and its steps k0, k1 from words at, at+1, at+2.
  const ColourName& Ramp(const SourceLine& line, size_t at, int& k0, int& k1) {
    NeedPalette(line);
    // The reference points into palette_, which a later palette line replaces, so it must not be
    // kept beyond the current command.
    const ColourName& ramp = ResolveRamp(*palette_, file_, line, line.words[at]);
    k0 = ParseInt(file_, line, line.words[at + 1], 0, ramp.count - 1);
    k1 = ParseInt(file_, line, line.words[at + 2], 0, ramp.count - 1);
    return ramp;
  }
  bool Inked(const std::string& text, int gx, int gy) const {
    // Positions outside the text count as clear, so callers may probe the neighbours of an edge
    // pixel.
    if (gy < 0 || gy >= 8 || gx < 0 || gx >= 8 * static_cast<int>(text.size())) return false;
    // gx runs over the whole text: 13 is column 5 of the second character. The mask keeps any byte
    // within the font's 128 glyphs.
    uint8_t code = static_cast<uint8_t>(text[gx / 8]) & 127;
    return (font_[8 * code + gy] & (0x80 >> (gx % 8))) != 0;
  }

  void Command(const SourceLine& line) {
    const std::string& verb = line.words[0];
    const auto& w = line.words;
    if (verb == "size") {
      ExpectWords(file_, line, 3, "size W H");
      if (painted_) file_.Fail(line, "a size line must come first");
      canvas_.image.width = Int(line, 1, 1, 1024);
      canvas_.image.height = Int(line, 2, 1, 1024);
      canvas_.image.pixels.assign(
          static_cast<size_t>(canvas_.image.width) * canvas_.image.height, 0);
    } else if (verb == "palette") {
      ExpectWords(file_, line, 2, "palette FILE");
      // A later palette line replaces the palette for the commands after it; pixels already
      // painted keep their indices.
      palette_ = ReadPaletteSource(folder_ + w[1]);
    } else if (verb == "font") {
      ExpectWords(file_, line, 2, "font FILE");
      font_ = ReadFontSource(folder_ + w[1]);
    } else if (verb == "fill") {
      ExpectWords(file_, line, 2, "fill COLOUR");
      std::fill(canvas_.image.pixels.begin(), canvas_.image.pixels.end(), Colour(line, 1));
    } else if (verb == "rect" || verb == "box") {
      ExpectWords(file_, line, 6, "rect|box X1 Y1 X2 Y2 COLOUR");
      int x1 = Int(line, 1), y1 = Int(line, 2), x2 = Int(line, 3), y2 = Int(line, 4);
      int colour = Colour(line, 5);
      // Both corners belong to the shape, so equal corners paint one pixel, and a second corner
      // left of or above the first paints nothing.
      for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
          if (verb == "rect" || x == x1 || x == x2 || y == y1 || y == y2) canvas_.Put(x, y, colour);
        }
      }
    } else if (verb == "line") {
      ExpectWords(file_, line, 6, "line X1 Y1 X2 Y2 COLOUR");
      int x1 = Int(line, 1), y1 = Int(line, 2), x2 = Int(line, 3), y2 = Int(line, 4);
      int colour = Colour(line, 5);
      // The longer axis sets the number of steps, so neither coordinate moves more than one pixel
      // at a time and the line has no gaps. From (0, 0) to (4, 2) there are 4 steps and 5 points.
      int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
      for (int i = 0; i <= steps; ++i) {
        double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        canvas_.Put(static_cast<int>(std::nearbyint(x1 + (x2 - x1) * t)),
                    static_cast<int>(std::nearbyint(y1 + (y2 - y1) * t)), colour);
      }
    } else if (verb == "vgradient") {
      ExpectWords(file_, line, 8, "vgradient X1 Y1 X2 Y2 RAMP K0 K1");
      int x1 = Int(line, 1), y1 = Int(line, 2), x2 = Int(line, 3), y2 = Int(line, 4);
      int k0, k1;
      const ColourName& ramp = Ramp(line, 5, k0, k1);
      for (int y = y1; y <= y2; ++y) {
        // A single row has no height to divide by and takes the K0 end.
        double t = y2 == y1 ? 0.0 : static_cast<double>(y - y1) / (y2 - y1);
        for (int x = x1; x <= x2; ++x) canvas_.Put(x, y, Canvas::RampAt(ramp, k0, k1, t, x, y));
      }
    } else if (verb == "around") {
      // Shading by the distance from a rectangle (negative inside it): rounded bands, glows,
      // bevels.
      ExpectWords(file_, line, 14, "around X1 Y1 X2 Y2 RX1 RY1 RX2 RY2 D0 D1 RAMP K0 K1");
      int x1 = Int(line, 1), y1 = Int(line, 2), x2 = Int(line, 3), y2 = Int(line, 4);
      int rx1 = Int(line, 5), ry1 = Int(line, 6), rx2 = Int(line, 7), ry2 = Int(line, 8);
      int d0 = Int(line, 9), d1 = Int(line, 10);
      int k0, k1;
      const ColourName& ramp = Ramp(line, 11, k0, k1);
      for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
          // How far the pixel lies outside the rectangle along each axis, 0 between its edges. For
          // a rectangle from 10 to 20 both ways, (23, 24) gives 3 and 4, so d is 5.
          int dx = std::max({rx1 - x, 0, x - rx2});
          int dy = std::max({ry1 - y, 0, y - ry2});
          double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
          // Inside, the nearest edge counts, negated: in the same rectangle (12, 15) gives -2, and
          // a pixel on the edge gives 0.
          if (dx == 0 && dy == 0) d = -std::min({x - rx1, rx2 - x, y - ry1, ry2 - y});
          // Pixels outside D0 to D1 keep what was painted before, so several bands can be laid
          // around one rectangle.
          if (d < d0 || d > d1) continue;
          double t = d1 == d0 ? 0.0 : (d - d0) / (d1 - d0);
          canvas_.Put(x, y, Canvas::RampAt(ramp, k0, k1, t, x, y));
        }
      }
    } else if (verb == "hatch") {
      ExpectWords(file_, line, 8, "hatch X1 Y1 X2 Y2 PERIOD WIDTH COLOUR");
      int x1 = Int(line, 1), y1 = Int(line, 2), x2 = Int(line, 3), y2 = Int(line, 4);
      // The period is a divisor below and so must be at least 1. A width of 0 paints nothing, and
      // one as large as the period fills the area.
      int period = Int(line, 5, 1), width = Int(line, 6, 0);
      int colour = Colour(line, 7);
      for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
          // Pixels with the same x + y are treated alike, which gives diagonal stripes: period 4
          // and width 1 paint where x + y is 0, 4, 8 and so on. Adding whole periods does not
          // shift them.
          if ((x + y + 4 * period) % period < width) canvas_.Put(x, y, colour);
        }
      }
    } else if (verb == "dots") {
      ExpectWords(file_, line, 8, "dots X1 Y1 X2 Y2 STEPX STEPY COLOUR");
      int x1 = Int(line, 1), y1 = Int(line, 2), x2 = Int(line, 3), y2 = Int(line, 4);
      // Steps start at 1, because a step of 0 would keep the loops below from ending.
      int sx = Int(line, 5, 1), sy = Int(line, 6, 1);
      int colour = Colour(line, 7);
      for (int y = y1; y <= y2; y += sy) {
        for (int x = x1; x <= x2; x += sx) canvas_.Put(x, y, colour);
      }
    } else if (verb == "stars") {
      ExpectWords(file_, line, 10, "stars SEED COUNT X1 Y1 X2 Y2 RAMP K0 K1");
      uint32_t seed = static_cast<uint32_t>(Int(line, 1, 0, 1000000));
      int count = Int(line, 2, 0, 10000);
      int x1 = Int(line, 3), y1 = Int(line, 4), x2 = Int(line, 5), y2 = Int(line, 6);
      int k0, k1;
      const ColourName& ramp = Ramp(line, 7, k0, k1);
      auto next = [&seed](int range) {
        // Unsigned arithmetic wraps by definition, so a seed gives the same stars on every
        // machine.
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few draws, so they are dropped before
        // the remainder is taken.
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
      };
      for (int i = 0; i < count; ++i) {
        // Each star takes three draws in a fixed order: x, y, step. Changing the order moves the
        // stars of existing scenes, while a higher COUNT only adds new ones after the old.
        int x = x1 + next(x2 - x1 + 1);
        int y = y1 + next(y2 - y1 + 1);
        int lowest = std::min(k0, k1);
        canvas_.Put(x, y, ramp.first + lowest + next(std::abs(k1 - k0) + 1));
      }
    } else if (verb == "text") {
      ExpectWords(file_, line, 5, "text X Y COLOUR \"TEXT\"");
      NeedFont(line);
      int x0 = Int(line, 1), y0 = Int(line, 2);
      int colour = Colour(line, 3);
      std::string text = ParseQuoted(file_, line, w[4]);
      for (int gy = 0; gy < 8; ++gy) {
        for (int gx = 0; gx < 8 * static_cast<int>(text.size()); ++gx) {
          // Only inked pixels are painted, so the background shows through between the letters.
          if (Inked(text, gx, gy)) canvas_.Put(x0 + gx, y0 + gy, colour);
        }
      }
    } else if (verb == "big" || verb == "bigoutline") {
      BigText(line);
    } else if (verb == "sprite") {
      ExpectWords(file_, line, 4, "sprite X Y FILE");
      NeedPalette(line);
      int x0 = Int(line, 1), y0 = Int(line, 2);
      // The sprite is resolved against the scene's own palette, so its indices fit the canvas as
      // they are.
      PixelImage sprite = ReadSpriteSource(folder_ + w[3], *palette_);
      for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
          uint8_t c = sprite.pixels[static_cast<size_t>(y) * sprite.width + x];
          if (c != 0) canvas_.Put(x0 + x, y0 + y, c);
        }
      }
    } else {
      file_.Fail(line, "unknown command \"" + verb + "\"");
    }
  }

  // Lettering from the glyph pictures, each glyph pixel a SX x SY block. "big" shades the
  // face down a ramp from the top of the letters to the bottom, with a lighter top edge
  // and a darker bottom edge on every block row; "bigoutline" paints everything within
  // THICK pixels of the face (an outline, or with an offset a drop shadow).
  void BigText(const SourceLine& line) {
    const auto& w = line.words;
    bool outline = w[0] == "bigoutline";
    if (outline) {
      ExpectWords(file_, line, 8, "bigoutline X Y SX SY COLOUR THICK \"TEXT\"");
    } else {
      ExpectWords(file_, line, 9, "big X Y SX SY RAMP K0 K1 \"TEXT\"");
    }
    NeedFont(line);
    int x0 = Int(line, 1), y0 = Int(line, 2);
    int sx = Int(line, 3, 1, 16), sy = Int(line, 4, 1, 16);
    std::string text = ParseQuoted(file_, line, w.back());
    // Two characters at SX 2 and SY 3 take 8 * 2 * 2 = 32 by 8 * 3 = 24 pixels.
    int width = 8 * static_cast<int>(text.size()) * sx, height = 8 * sy;
    auto face = [&](int px, int py) {
      // Integer division rounds towards zero, so -1 / 2 would give column 0 and smear the first
      // column of the glyph to the left.
      if (px < 0 || py < 0) return false;
      return Inked(text, px / sx, py / sy);
    };
    if (outline) {
      int colour = Colour(line, 5);
      int thick = Int(line, 6, 0, 8);
      // The outline reaches beyond the letter cells, so the scan starts and ends THICK pixels
      // outside them.
      for (int py = -thick; py < height + thick; ++py) {
        for (int px = -thick; px < width + thick; ++px) {
          bool near = false;
          // Looks for ink in a square of 2 * THICK + 1 pixels a side and stops at the first hit.
          // With THICK 0 only the face itself is painted.
          for (int dy = -thick; dy <= thick && !near; ++dy) {
            for (int dx = -thick; dx <= thick && !near; ++dx) near = face(px + dx, py + dy);
          }
          if (near) canvas_.Put(x0 + px, y0 + py, colour);
        }
      }
      return;
    }
    int k0, k1;
    const ColourName& ramp = Ramp(line, 5, k0, k1);
    // Rows of ink in the lettering, so the ramp spans the letters and not the empty cell rows.
    int top = height, bottom = -1;
    // Text without ink leaves top above bottom, but the painting pass then skips every pixel and
    // never uses them.
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        if (face(px, py)) {
          top = std::min(top, py);
          bottom = std::max(bottom, py);
        }
      }
    }
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        if (!face(px, py)) continue;
        // With ink in glyph rows 1 to 6 and SY 2, top is 2 and bottom 13, so row 2 gets t = 0 and
        // row 13 gets t = 1. Ink in a single row would divide by zero and takes K0.
        double t = bottom == top ? 0.0 : static_cast<double>(py - top) / (bottom - top);
        // Dithered by canvas position, as the gradients are, so the patterns of letters and
        // background line up.
        int colour = Canvas::RampAt(ramp, k0, k1, t, x0 + px, y0 + py);
        // Bevel: light where the face begins above, dark where it ends below.
        int lighter = k0 < k1 ? -1 : 1;
        int k = colour - ramp.first;
        if (!face(px, py - 1)) k += 2 * lighter;
        // The right edge is darkened too. A pixel that is both a top edge and a right or bottom
        // edge gets both shifts, which cancel out.
        if (!face(px, py + 1) || !face(px + 1, py)) k -= 2 * lighter;
        // The bevel stays within the steps the line names: for K0 = 0 and K1 = 7, step 1 on a top
        // edge becomes -1 and is brought back to 0.
        k = std::clamp(k, std::min(k0, k1), std::max(k0, k1));
        canvas_.Put(x0 + px, y0 + py, ramp.first + k);
      }
    }
  }

  SourceFile file_;
  std::string folder_;
  // Empty until a palette line has run, which is what NeedPalette tests.
  std::optional<PaletteSource> palette_;
  // A loaded font always has its full 1024 bytes, so an empty vector means that no font line has
  // run.
  std::vector<uint8_t> font_;
  Canvas canvas_;
  bool painted_ = false;  // a command came before this one
};

}  // namespace

// palette may be null when the caller wants only the pixels.
PixelImage ReadSceneSource(const std::string& path, PaletteSource* palette) {
  return Painter(path).Paint(palette);
}
