#pragma once
// A command target with an id, standing in for slides and slide objects in collection tests.
#include <cstdint>

#include "document/TOrderIdCollection.h"
#include "platform/framework/CmdTarget.h"

class TestElement : public framework::CCmdTarget {
public:
  explicit TestElement(std::int32_t id) : id_(id) {}
  std::int32_t GetId() const { return id_; }
  static std::int32_t CollectionId(const TestElement& e) { return e.GetId(); }

private:
  std::int32_t id_;
};

using TestRef = CPRef<TestElement>;
using TestCollection = TOrderIdCollection<TestRef>;

inline TestRef MakeElement(std::int32_t id) { return TestRef::Adopt(new TestElement(id)); }
