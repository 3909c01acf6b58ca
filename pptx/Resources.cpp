/*
 * Hands out the writer's package templates as byte spans, looked up among the named resources of
 * type "OOXML", with the compiled-in bytes as fallback.
 */
#include "pptx/Resources.h"

#include "platform/base/Resources.h"
#include "vl_res_notesmaster.h"
#include "vl_res_notestheme.h"
#include "vl_res_tablestyles.h"

namespace msoxie {

void RegisterPackageResources() {
  base::RegisterNamedResource("OOXML", "TABLESTYLES", vl_res_tablestyles());
  base::RegisterNamedResource("OOXML", "NOTESMASTER", vl_res_notesmaster());
  base::RegisterNamedResource("OOXML", "NOTESTHEME", vl_res_notestheme());
}

namespace {
std::span<const std::byte> Named(const char* name, std::span<const std::byte> compiledIn) {
  // The static initialiser registers the templates once, on the first lookup, so callers need no
  // set-up call.
  static const bool registered = (RegisterPackageResources(), true);
  (void)registered;
  // A registered resource takes precedence over the compiled-in bytes.
  if (auto bytes = base::FindNamedResource("OOXML", name)) return *bytes;
  return compiledIn;
}
}  // namespace

std::span<const std::byte> TableStylesResource() { return Named("TABLESTYLES", vl_res_tablestyles()); }
std::span<const std::byte> NotesMasterResource() { return Named("NOTESMASTER", vl_res_notesmaster()); }
std::span<const std::byte> NotesThemeResource() { return Named("NOTESTHEME", vl_res_notestheme()); }

}  // namespace msoxie
