// vl_shapesgen <published preset definitions> <resource to write>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/shapesgen/ShapesGen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vl_shapesgen <presetShapeDefinitions.xml> <output.xml>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  std::string log;
  std::string text = shapesgen::Generate(source.str(), &log);
  std::cerr << log;
  if (text.empty()) return 1;
  // Write beside the target, then rename, so a failed run leaves the old resource intact.
  std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::cerr << "cannot write " << temp << "\n";
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::cerr << "cannot replace " << argv[2] << "\n";
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
