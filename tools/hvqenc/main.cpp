// hvqenc: writes HVQ page images from a PPM file or a built-in pattern.
//
//   hvqenc [options] INPUT.ppm OUTPUT
//   hvqenc [options] --pattern gradient|checker|noise|blocks WIDTHxHEIGHT OUTPUT
//
// Options: --vfactor 1|2, --shift N, --threshold N, --magic TEXT (8 bytes),
// --trim LEFT,RIGHT,TOP,BOTTOM (0-15 each). "blocks" writes codebook and
// pattern blocks too, whose pixels depend on the decoder's tables.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>

#include "tools/hvqenc/HvqEncoder.h"

namespace {

int usage() {
  std::cerr << "usage: hvqenc [--vfactor 1|2] [--shift N] [--threshold N] [--magic TEXT] [--trim L,R,T,B]\n"
               "              (INPUT.ppm | --pattern gradient|checker|noise|blocks WxH) OUTPUT\n";
  return 2;
}

bool readPpm(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic >> w >> h >> maxValue) || magic != "P6" || maxValue != 255 || w <= 0 || h <= 0 ||
      w > 65535 || h > 65535)
    return false;
  in.get();
  rgb.resize(size_t(w) * h * 3);
  return bool(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
}

std::vector<uint8_t> pattern(const std::string& name, int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      if (name == "checker") {
        const bool on = ((x / 8) + (y / 8)) % 2 == 0;
        p[0] = on ? 230 : 20, p[1] = on ? 200 : 40, p[2] = on ? 40 : 180;
      } else if (name == "noise") {
        state = state * 1103515245u + 12345u;
        p[0] = uint8_t(state >> 24), p[1] = uint8_t(state >> 16), p[2] = uint8_t(state >> 8);
      } else {
        p[0] = uint8_t(x * 255 / std::max(1, w - 1));
        p[1] = uint8_t(y * 255 / std::max(1, h - 1));
        p[2] = uint8_t((x + y) * 255 / std::max(1, w + h - 2));
      }
    }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  hvqenc::PageOptions options;
  std::string input, output, patternName;
  std::vector<std::string> positional;
  int pw = 0, ph = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--vfactor") {
      options.vFactor = std::atoi(value().c_str());
    } else if (a == "--shift") {
      options.dcShift = std::atoi(value().c_str());
    } else if (a == "--threshold") {
      options.threshold = std::atoi(value().c_str());
    } else if (a == "--magic") {
      options.magic = value();
    } else if (a == "--trim") {
      int l, r, t, b;
      if (std::sscanf(value().c_str(), "%d,%d,%d,%d", &l, &r, &t, &b) != 4) return usage();
      options.trimmed = true;
      options.trimHorizontal = uint8_t((l & 15) << 4 | (r & 15));
      options.trimVertical = uint8_t((t & 15) << 4 | (b & 15));
    } else if (a == "--pattern") {
      patternName = value();
      if (std::sscanf(value().c_str(), "%dx%d", &pw, &ph) != 2) return usage();
    } else if (a.rfind("--", 0) == 0) {
      return usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != (patternName.empty() ? 2u : 1u)) return usage();
  if (patternName.empty()) input = positional[0];
  output = positional.back();

  try {
    std::vector<uint8_t> page;
    if (patternName == "blocks") {
      page = hvqenc::encodeBlocks(pw, ph, hvqenc::randomBlocks(pw, ph, options.vFactor, 1), options);
    } else {
      std::vector<uint8_t> rgb;
      int w = pw, h = ph;
      if (!patternName.empty()) {
        if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return usage();
        rgb = pattern(patternName, w, h);
      } else if (!readPpm(input, rgb, w, h)) {
        std::cerr << "hvqenc: cannot read " << input << " as a binary PPM\n";
        return 1;
      }
      page = hvqenc::encode(hvqenc::fromRgb(rgb.data(), w, h, options.vFactor), options).page;
    }
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size()));
    if (!out) {
      std::cerr << "hvqenc: cannot write " << output << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "hvqenc: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
