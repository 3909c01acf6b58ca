#pragma once
// What a chart frame (msoxie::Chart of pptx/Graphic.h) keeps of its chart part: the part's root
// item, the bound c:chartSpace and the bridge that reads or writes it.
#include <memory>

#include "pptx/Graphic.h"

namespace msox::ooxml::dml::_2006::chart {
class C_CT_ChartSpace;
}

namespace msoxie {

class CPOOXMLChart;

class ChartPartData {
public:
  ChartPartData();
  ~ChartPartData();

  PartRoot* root = nullptr;  // owned by the run
  std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_ChartSpace> element;
  std::unique_ptr<CPOOXMLChart> bridge;
};

}  // namespace msoxie
