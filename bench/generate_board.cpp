// Writes a deterministic synthetic ORVEX ASCII board of a given number of
// components, for timing the translator on large designs:
//   generate_board COMPONENTS > board.pcb
// Every run with the same count writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A small linear congruential generator, so the output never depends on the
// standard library's random engines.
struct Lcg {
  // Every draw moves this one state on, so adding, dropping or reordering a draw changes all the
  // random choices after it.
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the upper 31 bits, because the low bits of a generator that wraps at 2^64
    // repeat after short periods.
    return static_cast<uint32_t>(state >> 33);
  }
  // Gives 0 to n - 1; n must be positive, since zero would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// The style must name one of the padStyleDef entries that write_library puts out, as the pads
// refer to it by that name.
struct Footprint {
  const char* pattern;
  const char* comp_def;
  int pins;
  const char* style;
};

// main picks an entry with below(3), so that bound has to change along with the number of rows
// here.
const Footprint footprints[] = {
    {"DIP8", "LOGIC8", 8, "P60"},
    {"SOIC8", "DRIVER8", 8, "SMD24"},
    {"R0805", "RES", 2, "SMD24"},
};

void write_library(std::FILE* out) {
  std::fputs("(library \"Library_1\"\n", out);
  std::fputs(
      "  (padStyleDef \"P60\"\n"
      "    (holeDiam 35mil)\n"
      "    (padShape (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\n"
      "    (padShape (layerType Plane) (padShapeType Thrm4_45) (outsideDiam 90) (insideDiam 70))\n"
      "  )\n"
      "  (padStyleDef \"SMD24\"\n"
      "    (padShape (layerNumRef 1) (padShapeType Rect) (shapeWidth 24) (shapeHeight 60))\n"
      "  )\n"
      "  (viaStyleDef \"V24\"\n"
      "    (holeDiam 12)\n"
      "    (viaShape (layerType Signal) (viaShapeType Ellipse) (shapeWidth 24) (shapeHeight 24))\n"
      "    (viaShape (layerType Plane) (viaShapeType Ellipse) (shapeWidth 40) (shapeHeight 40))\n"
      "  )\n",
      out);
  for (const Footprint& fp : footprints) {
    std::fprintf(out, "  (patternDef \"%s\"\n    (originalName \"%s\")\n    (multiLayer\n",
                 fp.pattern, fp.pattern);
    for (int pin = 1; pin <= fp.pins; ++pin) {
      // Pins fill columns of four: pin 6 has column 1 and row 1, so it lands at (300, 100), while
      // a two-pin part stays in column 0.
      int column = (pin - 1) / 4;
      int row = (pin - 1) % 4;
      std::fprintf(out, "      (pad (padNum %d) (padStyleRef \"%s\") (pt %d %d) (rotation 0))\n",
                   pin, fp.style, column * 300, row * 100);
    }
    std::fputs(
        "    )\n    (layerContents (layerNumRef 10)\n"
        "      (line (pt -50 -50) (pt 350 -50) (width 8))\n"
        "      (line (pt 350 -50) (pt 350 350) (width 8))\n"
        "      (attr \"PackageOutlineLayer\" \"TopSilk\")\n"
        "    )\n    (refPoint (pt 0 0))\n  )\n",
        out);
    std::fprintf(out, "  (compDef \"%s\"\n    (attachedPattern (patternNum 1) (patternName \"%s\")\n"
                      "      (padPinMap",
                 fp.comp_def, fp.pattern);
    // Pins map one to one, so the pin numbers in the netlist's nodes serve as pad numbers as well.
    for (int pin = 1; pin <= fp.pins; ++pin)
      std::fprintf(out, " (padNum %d) (compPinRef \"%d\")", pin, pin);
    std::fputs(")\n    )\n  )\n", out);
  }
  std::fputs(")\n", out);
}

// The component counts from zero and the pin from one, which is why only the component gets 1
// added when a node is written.
struct Pin {
  int component;
  int pin;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_board COMPONENTS\n");
    return 2;
  }
  const int components = std::atoi(argv[1]);
  // atoi gives 0 for text that is no number, so such an argument ends here too, before anything is
  // written.
  if (components <= 0) return 2;
  std::FILE* out = stdout;
  Lcg lcg{static_cast<uint64_t>(components) * 7919u + 17u};
  // The smallest square grid that holds all components: 10 of them give 4 columns, with the last
  // row partly filled.
  int grid = 1;
  while (grid * grid < components) ++grid;
  const int pitch = 600;
  const int board_size = grid * pitch + 1000;
  const int inner_layers = components % 5;  // 4 to 8 copper layers in all

  std::fputs("ORVEX_ASCII \"synthetic.pcb\"\n\n(asciiHeader\n  (asciiVersion 3 0)\n"
             "  (fileUnits Mil)\n)\n\n",
             out);
  write_library(out);

  // Every component's pins, shuffled, then cut into nets of 2 to 20 pins.
  std::vector<int> kind(components);
  std::vector<Pin> pins;
  for (int c = 0; c < components; ++c) {
    // The kind is drawn once and kept, so that the compInst and the placed pattern of a component
    // agree.
    kind[c] = lcg.below(3);
    for (int p = 1; p <= footprints[kind[c]].pins; ++p) pins.push_back({c, p});
  }
  // A Fisher-Yates shuffle from the back: each step swaps the last open slot with one at or before
  // it.
  for (size_t i = pins.size(); i > 1; --i) std::swap(pins[i - 1], pins[lcg.below(static_cast<int>(i))]);

  std::fputs("\n(netlist \"Netlist_1\"\n  (globalAttrs (attr \"WIDTH\" \"8mil\"))\n", out);
  for (int c = 0; c < components; ++c)
    std::fprintf(out, "  (compInst \"U%d\" (compRef \"%s\") (originalName \"%s\"))\n", c + 1,
                 footprints[kind[c]].comp_def, footprints[kind[c]].comp_def);
  int nets = 0;
  for (size_t at = 0; at < pins.size();) {
    size_t size = 2 + static_cast<size_t>(lcg.below(19));
    // The last net takes whatever is left when the drawn size runs past the end or would strand a
    // single pin: with 10 pins left, a draw of 9 becomes 10. As each component has at least two
    // pins, there is at least one net, which the later below(nets) calls rely on.
    if (at + size > pins.size() || pins.size() - (at + size) < 2) size = pins.size() - at;
    ++nets;
    std::fprintf(out, "  (net \"N%d\"\n", nets);
    for (size_t k = at; k < at + size; ++k)
      std::fprintf(out, "    (node \"U%d\" \"%d\")\n", pins[k].component + 1, pins[k].pin);
    if (nets % 7 == 0) std::fputs("    (attr \"WIDTH\" \"12mil\")\n", out);
    std::fputs("  )\n", out);
    at += size;
  }
  // These two have no nodes; they exist because the plane layers and the plane polygon refer to
  // them by name.
  std::fputs("  (net \"GND\")\n  (net \"VCC\")\n", out);
  for (int cls = 0; cls < 4; ++cls) {
    std::fprintf(out, "  (netclass \"CLASS%d\"\n", cls);
    // Steps of 100 from different starts keep the classes apart: CLASS0 takes N1, N101 and so on,
    // CLASS1 takes N2, N102. With fewer than four nets the later classes name none.
    for (int n = cls + 1; n <= nets; n += 4 * 25) std::fprintf(out, "    (netNameRef \"N%d\")\n", n);
    std::fprintf(out, "    (attr \"CLEARANCE\" \"%d\")\n  )\n", 8 + cls);
  }
  std::fputs("  (classToClassRules (classNameRef \"CLASS0\") (classNameRef \"CLASS1\")"
             " (attr \"CLEARANCE\" \"12\"))\n)\n\n",
             out);

  std::fputs("(pcbDesign \"PCBDesign_1\"\n"
             "  (layerDef \"Top\" (layerNum 1) (layerType Signal) (layerBias HorizBias))\n"
             "  (layerDef \"Bottom\" (layerNum 2) (layerType Signal) (layerBias VertBias))\n"
             "  (layerDef \"Board\" (layerNum 3) (layerType NonSignal))\n"
             "  (layerDef \"GND_PLANE\" (layerNum 4) (layerType Plane) (netNameRef \"GND\"))\n"
             "  (layerDef \"VCC_PLANE\" (layerNum 5) (layerType Plane) (netNameRef \"VCC\"))\n"
             "  (layerDef \"TopSilk\" (layerNum 10) (layerType NonSignal))\n",
             out);
  // Numbers start at 11 to stay clear of TopSilk, which is layer 10.
  for (int inner = 0; inner < inner_layers; ++inner)
    std::fprintf(out, "  (layerDef \"Inner%d\" (layerNum %d) (layerType Signal))\n", inner + 1,
                 11 + inner);
  std::fputs("  (multiLayer\n", out);
  for (int c = 0; c < components; ++c) {
    // Components fill the grid row by row: with 4 columns, c = 5 is in column 1 and row 1, at
    // (1100, 1100).
    int x = 500 + (c % grid) * pitch;
    int y = 500 + (c / grid) * pitch;
    std::fprintf(out, "    (pattern (patternRef \"%s\") (refDesRef \"U%d\") (pt %d %d) (rotation %d)%s)\n",
                 footprints[kind[c]].pattern, c + 1, x, y, 90 * lcg.below(4),
                 c % 9 == 0 ? " (isFlipped True)" : "");
    std::fprintf(out, "    (via (viaStyleRef \"V24\") (pt %d %d) (netNameRef \"N%d\"))\n", x + 450,
                 y + 450, 1 + lcg.below(nets));
  }
  std::fputs("  )\n", out);
  std::fprintf(out,
               "  (layerContents (layerNumRef 3)\n"
               "    (line (pt 0 0) (pt %d 0) (width 1))\n"
               "    (line (pt %d 0) (pt %d %d) (width 1))\n"
               "    (line (pt %d %d) (pt 0 %d) (width 1))\n"
               "    (line (pt 0 %d) (pt 0 0) (width 1))\n  )\n",
               board_size, board_size, board_size, board_size, board_size, board_size,
               board_size, board_size);
  for (int side = 1; side <= 2; ++side) {
    std::fprintf(out, "  (layerContents (layerNumRef %d)\n", side);
    // Even components get their track on layer 1 and odd ones on layer 2, so a board of one
    // component leaves the second list empty.
    for (int c = side - 1; c < components; c += 2) {
      int x = 500 + (c % grid) * pitch;
      int y = 500 + (c / grid) * pitch;
      int net = 1 + lcg.below(nets);
      for (int segment = 0; segment < 10; ++segment) {
        // Ten steps of 40 span 400, which keeps a track within its component's 600 pitch.
        int x1 = x + segment * 40;
        std::fprintf(out, "    (line (pt %d %d) (pt %d %d) (width 8) (netNameRef \"N%d\"))\n", x1,
                     y + 420, x1 + 40, y + 420 + (segment % 2) * 20, net);
      }
    }
    std::fputs("  )\n", out);
  }
  // The polygon is inset by 10 from the board outline on every side.
  std::fprintf(out,
               "  (layerContents (layerNumRef 4)\n"
               "    (planeObj (pcbPoly (pt 10 10) (pt %d 10) (pt %d %d) (pt 10 %d)) (netNameRef \"GND\"))\n"
               "  )\n)\n",
               board_size - 10, board_size - 10, board_size - 10, board_size - 10);
  // The error flag stays set once a write has failed, so one test here also covers failures noted
  // earlier.
  return std::ferror(out) ? 1 : 0;
}
