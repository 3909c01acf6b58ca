#pragma once
// What the slide's insert commands ask of the user interface: the picture-file chooser, the
// insert-object dialog, the removal of an item that could not be placed, and the slide view's
// activation host. The shell installs its implementation with insert_services::Install.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CPCntrItem;
class CPDoc;
class CPSlide;
struct IPObjectActivationHost;

/// An embedded item the insert-object dialog created in the document. Its payload is kept inert: the
/// model only places it; nothing embedded is run.
struct CPInsertedItem {
  CPCntrItem* item = nullptr;
  /// The extent of the item's draw aspect in HIMETRIC (0.01 mm).
  std::int32_t extentX = 0;
  std::int32_t extentY = 0;
  /// The item's class is the Lettrix server's.
  bool lettrix = false;
};

enum class InsertDialogResult { Cancelled, Created, Failed };

class IPInsertServices {
public:
  virtual ~IPInsertServices() = default;
  /// The chosen picture file; empty when the user cancels.
  virtual std::filesystem::path GetImageName() = 0;
  /// The insert-object dialog, offering "create new" and "insert control", listing neither the class of
  /// the application's own embedded documents nor the classes of `excludedProgIds` that are registered.
  /// Created: the item exists in `doc` and `out` describes it.
  virtual InsertDialogResult RunInsertObjectDialog(CPDoc& doc, const std::vector<std::u16string>& excludedProgIds,
                                                   CPInsertedItem& out) = 0;
  /// Deletes an item that could not be put on the slide.
  virtual void DeleteItem(CPCntrItem* item) = 0;
  /// The activation host of the view showing the slide; null when none shows it.
  virtual IPObjectActivationHost* GetActivationHost(CPSlide& slide) = 0;
};

namespace insert_services {
/// Installs the services (not owned; null removes them); answers the previous ones.
IPInsertServices* Install(IPInsertServices* services);
IPInsertServices* Current();
}  // namespace insert_services

namespace insert_commands {
constexpr std::uint32_t kInsertPicture = 42020;
constexpr std::uint32_t kInsertOleObject = 42043;
constexpr std::uint32_t kInsertChart = 42045;
/// The framework's "failed to create" message.
constexpr std::uint32_t kFailedToCreate = 0xF18F;
/// HIMETRIC to points: x 0.001 x 72 x 0.3937, truncated.
std::int32_t HimetricToPoints(std::int32_t himetric);
}  // namespace insert_commands
