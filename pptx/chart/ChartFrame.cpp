// Chart frames: a graphic frame holding c:chart. On import its chart part is loaded into a
// c:chartSpace and read into the chart of a new chart object, whose picture is drawn at once; on
// export a chart object becomes the part "/ppt/charts/chart<client id>.xml" and a frame naming it.
#include "pptx/chart/ChartFrame.h"

#include "drawingml/Group.h"
#include "drawingml/Transform.h"
#include "objects/CPChartObject.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_chart.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Exception.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"
#include "pptx/chart/CPOOXMLChart.h"

namespace msoxie {

namespace ch = msox::ooxml::dml::_2006::chart;

namespace {

constexpr char16_t kChartContentType[] = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr char16_t kChartRelationship[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
constexpr char16_t kChartNamespace[] = u"http://schemas.openxmlformats.org/drawingml/2006/chart";

void Warn(PartRoot* page, const std::string& what) {
  // Without a page or its io scope there is nowhere to record the failure, and the message is
  // dropped.
  if (!page || !page->GetIoScope()) return;
  const std::u16string name = page->GetPart() ? page->GetPart()->uri().str() : std::u16string();
  page->GetIoScope()->AddFailure(base::Utf16ToUtf8(name), what);
}

}  // namespace

ChartPartData::ChartPartData() = default;
ChartPartData::~ChartPartData() {
  // The bridge holds a plain pointer to the element, so it is destroyed first.
  bridge.reset();
  element.reset();
}

Chart::Chart(Graphic* owner, AShapeContainer* c, AShapeContext* ctx, dgxio::Graphic* g) : ConcreteGraphic(owner, c, ctx, g) {}

Chart::~Chart() = default;

// True once LoadContent or Write has stored a complete set of part data; Read makes no object
// otherwise.
bool Chart::BuildsObjects() const { return chartBridge && chartBridge->bridge; }

// The part data is built in a local variable and moved into chartBridge as the last step. A
// missing part or a failed parse therefore leaves chartBridge empty, BuildsObjects returns false
// and Read skips the frame.
void Chart::LoadContent(const sbind::Element* child) {
  const auto* ref = sbind::cast<ch::C_CT_RelId>(child);
  if (!ref) return;
  relId = ref->get_id().value_or(std::u16string());
  chartPart = RelatedPart(root, relId);
  if (!chartPart) {
    Warn(root, "a chart frame names no chart part (" + base::Utf16ToUtf8(relId) + "): the chart is left out");
    return;
  }
  auto data = std::make_unique<ChartPartData>();
  data->root = new PartRoot(this, GetTask(), chartPart);
  data->element = GetIoScope()->Create<ch::C_CT_ChartSpace>();
  if (!data->root->LoadXml(data->element.get())) {
    Warn(root, "the chart part " + base::Utf16ToUtf8(chartPart->uri().str()) + " could not be read: the chart is left out");
    return;
  }
  data->bridge = std::make_unique<CPOOXMLChart>(data->element.get(), chartPart, context, data->root->GetScope());
  chartBridge = std::move(data);
}

void Chart::Read(AShapeBuilder* builder) {
  // An editor object that is already present ends the call, so reading twice does not make a
  // second object.
  if (!builder || !BuildsObjects() || editorObject) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, 75, bounds);
  if (!made) return;
  editorObject = made;
  TakeEditorObject(rotation);
  builder->CreateChartContent(this, nullptr);
  auto* content = dynamic_cast<CPChartObject*>(editorObject->OwnContent());
  if (content && content->GetChart()) {
    // The import has to come before UpdatePicture, since the picture is drawn from the chart
    // filled here. Its result is not looked at, so a chart that was read in part is drawn as well.
    chartBridge->bridge->ImportChart(content->GetChart());
    content->UpdatePicture();
  }
  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  // Fill and line are switched off on the frame object, apart from the formatting that the import
  // put into the chart model.
  set.Set(dgxio::pid::kFilled, 0);
  set.Set(dgxio::pid::kLine, 0);
  ApplyBuildSet(set);
  if (container) container->Add(this, builder);
}

void Chart::Write(CPSlideObject* object) {
  // The tests up to the page check come before CreatePart, so an object without a chart adds no
  // part to the package.
  if (!Bind(object)) return;
  auto* content = dynamic_cast<CPChartObject*>(object->OwnContent());
  chart::Chart* model = content ? content->GetChart() : nullptr;
  if (!model) return;
  Presentation* presentation = GetPresentation();
  opc::Part* page = root ? root->GetPart() : nullptr;
  if (!presentation || !page) return;
  // Client id 12 gives /ppt/charts/chart12.xml. The cast to unsigned keeps a minus sign out of the
  // name.
  const std::u16string name =
      u"/ppt/charts/chart" + base::FormatInt(static_cast<std::uint32_t>(object->GetClientId())) + u".xml";
  chartPart = presentation->CreatePart(page, name, kChartContentType, kChartRelationship);
  // SaveXml writes this id into the frame. Without it the frame could not name its part, so an
  // empty id ends the save.
  relId = page->relationships().id_of(chartPart);
  if (relId.empty()) throw exception("the chart part could not be linked to its page");
  auto data = std::make_unique<ChartPartData>();
  data->root = new PartRoot(this, GetTask(), chartPart);
  data->element = GetIoScope()->Create<ch::C_CT_ChartSpace>();
  data->element->SetQName(sbind::ns::ch, "chartSpace");
  data->bridge = std::make_unique<CPOOXMLChart>(data->element.get(), chartPart, context, data->root->GetScope());
  try {
    // ChartValueError comes from a value that has no text form; it is turned into the exporter's
    // own exception with the reason kept in the message.
    data->bridge->Export(model);
  } catch (const ChartValueError& e) {
    throw exception(std::string("a chart could not be saved: ") + e.what());
  }
  // The element tree is complete only after Export. The data moves into chartBridge after this
  // call, so an exception up to here leaves the former chartBridge in place.
  data->root->SaveXml(data->element.get());
  chartBridge = std::move(data);
  TakeFrame();
  CollectPlaceholder();
  if (context) context->FinishShapeExport(this);
  if (container) container->Add(this, nullptr);
}

std::unique_ptr<sbind::Element> Chart::SaveXml() {
  // Without a relationship id the frame would have nothing to name, so no element is produced.
  if (relId.empty() || !drawingGraphic) return nullptr;
  auto ref = GetIoScope()->Create<ch::C_CT_RelId>();
  ref->SetQName(sbind::ns::ch, "chart");
  ref->set_id(relId);
  drawingGraphic->SetGraphicData(kChartNamespace, std::move(ref));
  auto frame = BuildFrameElement();
  SetPmlElementName(frame.get(), "graphicFrame");
  return frame;
}

}  // namespace msoxie
