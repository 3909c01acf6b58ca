#pragma once
// The one exception type of the package reader and writer. It is thrown where a run cannot go on
// (the document refuses to finish an import, a part cannot be written) and never leaves a run: the
// run boundary turns it, and every other exception, into a failed run.
#include <cstdint>
#include <exception>
#include <string>

namespace msoxie {

class exception : public std::exception {
public:
  explicit exception(std::string message) : message_(std::move(message)) {}
  exception(const exception& other) = default;
  exception& operator=(const exception& other) = default;
  ~exception() override;

  const char* what() const noexcept override { return message_.c_str(); }
  /// 0 as thrown; not used by the catchers.
  std::int32_t code() const { return code_; }

private:
  std::int32_t code_ = 0;
  std::string message_;
};

}  // namespace msoxie
