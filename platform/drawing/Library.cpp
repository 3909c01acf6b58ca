/*
 * Makes the drawing classes creatable, by class id through the COM class registry and by name
 * through a table of factories. RegisterClasses must run before class ids can be resolved, and
 * RegisterNamedObject fills the table that GetObjectByName searches. The table is shared by the
 * whole process and guarded by g_namesLock.
 */
#include "platform/drawing/Library.h"

#include <map>
#include <mutex>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/Connector.h"
#include "platform/drawing/DrawingGroup.h"
#include "platform/drawing/ImageSource.h"

namespace drawing {
namespace {

std::mutex g_namesLock;
// Built on first use, so other static initialisers may register names at any time. The transparent
// comparison lets a string_view be looked up without making a string.
std::map<std::u16string, NamedObjectFactory, std::less<>>& Names() {
  static std::map<std::u16string, NamedObjectFactory, std::less<>> names;
  return names;
}

class DrawingProvider final : public com::Object<IDrawingProvider> {
public:
  HRESULT CreateGroupDrawing(IDrawing** out) override {
    if (!out) return E_POINTER;
    *out = com::MakeObject<GroupDrawing>();
    return S_OK;
  }
};

class DrawingsLibrary final : public com::Object<IDrawingsLibraryE, IDrawingsLibraryX> {
public:
  HRESULT GetLibrary(IDrawingsLibraryX** out) override {
    if (!out) return E_POINTER;
    // The caller receives a counted reference to this same object.
    AddRef();
    *out = this;
    return S_OK;
  }
  HRESULT GetObjectByName(std::u16string_view name, std::int32_t, std::int32_t, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    NamedObjectFactory factory;
    {
      // The factory is copied out and called after the lock is gone, so it may itself register or
      // look up names.
      std::lock_guard lock(g_namesLock);
      auto it = Names().find(name);
      if (it == Names().end()) return CLASS_E_CLASSNOTAVAILABLE;
      factory = it->second;
    }
    return factory(out);
  }
};

template <typename T, typename... Args>
void Register(REFCLSID clsid, const char* name, Args... args) {
  // The arguments are captured by value, as the factory runs long after this call. QueryInterface
  // takes the caller's reference and Release drops the first one, which destroys the object if the
  // interface was refused.
  com::RegisterClassFactory(
      clsid,
      [=](REFIID iid, void** out) -> HRESULT {
        if (!out) return E_POINTER;
        T* object = com::MakeObject<T>(args...);
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
      },
      name);
}

}  // namespace

// The first factory under a name stays; a second one is dropped and false returned.
bool RegisterNamedObject(std::u16string name, NamedObjectFactory factory) {
  if (!factory) return false;
  std::lock_guard lock(g_namesLock);
  return Names().emplace(std::move(name), std::move(factory)).second;
}

// ShapeDrawing serves two class ids, told apart by its constructor arguments.
void RegisterClasses() {
  Register<AttributeSet>(CLSID_AttributeSet, "drawing.AttributeSet");
  Register<ShapeDrawing>(CLSID_ShapeDrawing, "drawing.Shape", std::int32_t{1}, false);
  Register<FreeFormDrawing>(CLSID_LineDrawing, "drawing.Line");
  Register<ConnectorDrawing>(CLSID_ConnectorDrawing, "drawing.Connector", std::int32_t{32});
  Register<ShapeDrawing>(CLSID_TextArtDrawing, "drawing.TextArt", std::int32_t{136}, true);
  Register<GroupDrawing>(CLSID_GroupDrawing, "drawing.Group");
  Register<ImageSource>(CLSID_ImageSource, "drawing.ImageSource");
  Register<MetafilePicture>(CLSID_MetafilePicture, "drawing.MetafilePicture");
  Register<DrawingProvider>(CLSID_DrawingProvider, "drawing.DrawingProvider");
  Register<DrawingsLibrary>(CLSID_DrawingsLibrary, "drawing.Library");
}

}  // namespace drawing
