/*
 * Keeps integers and strings by section and key, in a map held in memory or in an INI file through
 * QSettings. Both stores hold text, so an integer is formatted on the way in and parsed on the way
 * out, and one value can be read as either type. Each store guards its data with its own mutex.
 * Callers reach the installed profile through a slot that makes a memory profile when nothing has
 * been set.
 */
#include "platform/base/Profile.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <map>
#include <mutex>

#include "platform/base/ServiceSlot.h"
#include "platform/base/Utf.h"

namespace base {

namespace {

class MemoryProfile final : public IProfile {
public:
  int GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find({std::u16string(section), std::u16string(key)});
    return it == values_.end() ? defaultValue : ParseIntC(it->second);
  }
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find({std::u16string(section), std::u16string(key)});
    return it == values_.end() ? std::u16string(defaultValue) : it->second;
  }
  // Takes no lock itself: WriteString locks mutex_, and one thread must not lock a std::mutex
  // twice.
  bool WriteInt(std::u16string_view section, std::u16string_view key, int value) override {
    return WriteString(section, key, FormatInt(value));
  }
  bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) override {
    std::lock_guard lock(mutex_);
    values_[{std::u16string(section), std::u16string(key)}] = std::u16string(value);
    return true;
  }

private:
  std::mutex mutex_;
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> values_;
};

QString ToQ(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

std::u16string FromQ(const QString& s) { return s.toStdU16String(); }

class IniProfile final : public IProfile {
public:
  explicit IniProfile(const std::filesystem::path& file)
      : settings_(QString::fromStdString(file.string()), QSettings::IniFormat) {}

  int GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) override {
    std::lock_guard lock(mutex_);
    QVariant v = settings_.value(Key(section, key));
    if (!v.isValid()) return defaultValue;
    return ParseIntC(FromQ(v.toString()));
  }
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue) override {
    std::lock_guard lock(mutex_);
    QVariant v = settings_.value(Key(section, key));
    if (!v.isValid()) return std::u16string(defaultValue);
    return FromQ(v.toString());
  }
  bool WriteInt(std::u16string_view section, std::u16string_view key, int value) override {
    return Write(section, key, QString::number(value));
  }
  bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) override {
    return Write(section, key, ToQ(value));
  }

private:
  // Sections and keys are plain names: a "/" or "\" in them would make a sub-group, so they are kept
  // as data with a percent escape.
  static QString Escape(std::u16string_view s) {
    QString q = ToQ(s);
    // The percent sign goes first. Done after the others it would escape their output too: "a/b"
    // would become "a%2Fb" and then "a%252Fb".
    q.replace(QStringLiteral("%"), QStringLiteral("%25"));
    q.replace(QStringLiteral("/"), QStringLiteral("%2F"));
    q.replace(QStringLiteral("\\"), QStringLiteral("%5C"));
    return q;
  }
  // The single unescaped slash splits section from key, so section "a/b" with key "c" gives
  // "a%2Fb/c", while "a" with "b/c" gives "a/b%2Fc". With an empty section the key has no group.
  static QString Key(std::u16string_view section, std::u16string_view key) {
    return section.empty() ? Escape(key) : Escape(section) + u'/' + Escape(key);
  }
  bool Write(std::u16string_view section, std::u16string_view key, const QString& value) {
    std::lock_guard lock(mutex_);
    settings_.setValue(Key(section, key), value);
    // QSettings may hold changes back until sync(), which writes them to the file and takes in
    // changes other processes made. The status is read afterwards so that a failed write shows in
    // the result.
    settings_.sync();
    return settings_.status() == QSettings::NoError;
  }

  std::mutex mutex_;
  QSettings settings_;
};

// A local static is built on the first call, so the slot can be used while other globals are still
// being set up.
ServiceSlot<IProfile>& Slot() {
  static ServiceSlot<IProfile> slot(&MakeMemoryProfile);
  return slot;
}

}  // namespace

std::unique_ptr<IProfile> MakeMemoryProfile() { return std::make_unique<MemoryProfile>(); }

std::unique_ptr<IProfile> MakeIniProfile(const std::filesystem::path& file) {
  return std::make_unique<IniProfile>(file);
}

std::filesystem::path UserProfilePath() {
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(config.toStdString()) / "VLPresent" / "vlpresent.ini";
}

IProfile& AppProfile() { return Slot().Get(); }

void SetAppProfile(std::unique_ptr<IProfile> profile) { Slot().Set(std::move(profile)); }

}  // namespace base
