// Writing a package: the archive is built in memory, written to a new temporary file in the
// target's folder and renamed over the target only when all of it reached the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <deque>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PackageIo.h"

namespace opc {

namespace {

HRESULT FromErrno(int err) {
  switch (err) {
    case 0: return E_FAIL;
    case ENOSPC:
    case EDQUOT: return STG_E_MEDIUMFULL;
    case EACCES:
    case EPERM:
    case EROFS: return STG_E_ACCESSDENIED;
    case ENOENT:
    case ENOTDIR: return STG_E_FILENOTFOUND;
    case ENOMEM: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

HRESULT FromZipError(zip_error_t* error) {
  if (zip_error_code_zip(error) == ZIP_ER_MEMORY) return E_OUTOFMEMORY;
  if (zip_error_system_type(error) == ZIP_ET_SYS) return FromErrno(zip_error_code_system(error));
  return E_FAIL;
}

struct Bytes {
  std::string name;  // the ZIP entry name, UTF-8
  const void* data;
  std::size_t size;
  zip_t* from = nullptr;     // or: copied from this archive's entry as it stands there
  zip_uint64_t from_index = 0;
};

// Builds the archive into `out`.
HRESULT BuildArchive(const std::vector<Bytes>& entries, std::vector<char>* out) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!src) {
    HRESULT hr = FromZipError(&error);
    zip_error_fini(&error);
    return hr;
  }
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!za) {
    HRESULT hr = FromZipError(&error);
    zip_source_free(src);
    zip_error_fini(&error);
    return hr;
  }
  zip_error_fini(&error);
  zip_source_keep(src);  // the archive's bytes are read from it after closing

  HRESULT hr = S_OK;
  for (const auto& e : entries) {
    // A whole entry taken from another archive keeps its compressed data: it is not inflated.
    zip_source_t* s = e.from ? zip_source_zip(za, e.from, e.from_index, 0, 0, -1) : zip_source_buffer(za, e.data, e.size, 0);
    zip_int64_t index = s ? zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (s) zip_source_free(s);
      hr = FromZipError(zip_get_error(za));
      break;
    }
    if (!e.from && zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
      hr = FromZipError(zip_get_error(za));
      break;
    }
  }
  if (SUCCEEDED(hr) && zip_close(za) != 0) hr = FromZipError(zip_get_error(za));
  if (FAILED(hr)) {
    zip_discard(za);
    zip_source_free(src);
    return hr;
  }

  if (zip_source_open(src) != 0) {
    hr = FromZipError(zip_source_error(src));
  } else {
    zip_source_seek(src, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    if (size < 0) {
      hr = E_FAIL;
    } else {
      out->resize(static_cast<std::size_t>(size));
      zip_int64_t got = size ? zip_source_read(src, out->data(), static_cast<zip_uint64_t>(size)) : 0;
      if (got != size) hr = E_FAIL;
    }
    zip_source_close(src);
  }
  zip_source_free(src);
  return hr;
}

// Writes the bytes to a new file beside the target and renames it over the target.
HRESULT ReplaceFile(const std::filesystem::path& target, const std::vector<char>& bytes) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // The temporary name stays within the longest name the file system allows (255 bytes), whatever
  // the length of the target's.
  std::string base = target.filename().string();
  if (base.size() > 200) base.resize(200);
  std::string temp = (folder / ("." + base + ".XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return FromErrno(errno);

  int err = 0;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && !err) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (!err) {
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
    } else {
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return FromErrno(err);
  }
  return S_OK;
}

}  // namespace

bool Package::commit() {
  if (!valid()) {
    status_ = E_UNEXPECTED;
    return false;
  }

  io::ContentTypes types;
  bool has_rels_default = false;
  for (const auto& d : defaults_) {
    types.defaults.push_back({d.extension, d.content_type.str()});
    has_rels_default = has_rels_default || base::EqualsNoCase(d.extension, u"rels");
  }
  if (!has_rels_default) types.defaults.push_back({u"rels", io::kRelsContentType});
  for (Part* part : order_) {
    const URI& type = part->content_type();
    if (type.empty()) continue;
    if (part->override_type_ || default_content_type(part->uri().fname().ext()) != type)
      types.overrides.push_back({part->uri().str(), type.str()});
  }

  // Entries in a stable order: content types, package relationships, then each part followed by
  // its relationships.
  std::deque<std::string> xml;  // stays in place while the archive is built
  std::vector<Bytes> entries;
  auto add_xml = [&](std::u16string_view part_name, std::string text) {
    xml.push_back(std::move(text));
    entries.push_back({base::Utf16ToUtf8(part_name.substr(1)), xml.back().data(), xml.back().size()});
  };
  add_xml(io::kContentTypesName, io::WriteContentTypes(types));
  if (rels_.count()) add_xml(io::RelsPartName(u"/"), io::WriteRelationships(rels_));
  // Parts still as they were read are copied from the file they were read from, which must not
  // have changed since: the saved package never mixes two versions of it.
  bool copies = false;
  for (Part* part : order_) copies = copies || part->content_->from_source();
  if (copies && source_->changed()) {
    status_ = kSourceChanged;
    return false;
  }
  for (Part* part : order_) {
    std::string name = base::Utf16ToUtf8(std::u16string_view(part->uri().str()).substr(1));
    const Stream& content = *part->content_;
    if (content.from_source()) {
      entries.push_back({std::move(name), nullptr, 0, content.source_->archive(), content.index_});
    } else {
      auto data = content.data();
      entries.push_back({std::move(name), data.data(), data.size()});
    }
    if (part->rels_.count()) add_xml(io::RelsPartName(part->uri().str()), io::WriteRelationships(part->rels_));
  }

  std::vector<char> archive;
  status_ = BuildArchive(entries, &archive);
  if (SUCCEEDED(status_)) status_ = ReplaceFile(path_, archive);
  return SUCCEEDED(status_);
}

}  // namespace opc
