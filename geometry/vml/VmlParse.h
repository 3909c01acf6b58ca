#pragma once
// The small scanning framework behind the VML attribute texts ("adj", "style", lists of lengths):
// a tokenizer cuts a text into typed tokens by trying an ordered list of scanners at each position,
// each token may carry a shared value (a small variant), and a text that no scanner accepts throws
// parse_exception.
//
// Everything here is local to one parse: no global state, no locale. Several threads may tokenize
// at once.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace vlo {

struct empty_type {};

namespace variant_impl {

/// The holder of one value; the type index tells which.
class c_store {
public:
  virtual ~c_store() = default;
  virtual int type_index() const = 0;
  virtual const void* get() const = 0;
  virtual c_store* clone() const = 0;
};

template <typename T>
struct type_index_of;
template <>
struct type_index_of<empty_type> {
  static constexpr int value = 1;
};
template <>
struct type_index_of<long> {
  static constexpr int value = 2;
};
template <>
struct type_index_of<double> {
  static constexpr int value = 13;
};

template <typename T>
class store_impl final : public c_store {
public:
  explicit store_impl(T v = T{}) : value_(v) {}
  int type_index() const override { return type_index_of<T>::value; }
  const void* get() const override { return &value_; }
  c_store* clone() const override { return new store_impl(value_); }

private:
  T value_;
};

}  // namespace variant_impl

/// A shared value: copies share one store, the last one destroys it. Empty when made.
class variant {
public:
  variant() = default;
  template <typename T>
  static variant of(T v) {
    variant out;
    out.store_ = std::make_shared<const variant_impl::store_impl<T>>(v);
    return out;
  }
  bool empty() const { return !store_; }
  int type_index() const { return store_ ? store_->type_index() : 0; }
  /// The value when the store holds that type; null otherwise.
  template <typename T>
  const T* get() const {
    if (!store_ || store_->type_index() != variant_impl::type_index_of<T>::value) return nullptr;
    return static_cast<const T*>(store_->get());
  }
  long use_count() const { return store_.use_count(); }

private:
  std::shared_ptr<const variant_impl::c_store> store_;
};

namespace parse {

/// Thrown, with an empty message, for a character that no scanner of the tokenizer accepts.
class parse_exception : public std::exception {
public:
  const char* what() const noexcept override { return ""; }
};

template <typename C>
class C_types {
public:
  using char_type = C;
  using string_type = std::basic_string<C>;
  using view_type = std::basic_string_view<C>;
};

/// Three positions into one text that the caller keeps alive while tokenizing.
template <typename C>
struct stream {
  const C* begin = nullptr;
  const C* end = nullptr;
  const C* current = nullptr;
  static std::shared_ptr<stream> over(std::basic_string_view<C> text) {
    auto s = std::make_shared<stream>();
    s->begin = s->current = text.data();
    s->end = text.data() + text.size();
    return s;
  }
};

template <typename C>
class C_types_with_stream : public C_types<C> {
public:
  using stream_type = stream<C>;
  using stream_ptr = std::shared_ptr<stream_type>;
};

template <typename C>
struct token {
  std::int32_t kind = 0;
  const C* begin = nullptr;
  const C* end = nullptr;
  variant value;
  std::basic_string<C> text;
};

/// One entry of a keyword table: the text, the kind given, whether the token is dropped, and the
/// value handed to every token made from the entry.
template <typename C>
struct literal_entry {
  const C* text;
  std::int32_t kind;
  bool drop;
  variant value;
};

template <typename C>
class C_types_with_token : public C_types_with_stream<C> {
public:
  using token_type = token<C>;
  using token_ptr = std::shared_ptr<token_type>;
  using token_list = std::list<token_ptr>;
  using position = typename token_list::const_iterator;
  using entry_type = literal_entry<C>;
};

/// Token kinds of the shared scanners.
enum : std::int32_t { kIntegerToken = 1, kIdentifierToken = 7 };

template <typename C>
class C_base_tokenizer : public C_types_with_token<C> {
public:
  using base = C_types_with_token<C>;
  using typename base::entry_type;
  using typename base::stream_ptr;
  using typename base::token_list;
  using typename base::token_ptr;
  using scanner = std::function<token_ptr()>;

  virtual ~C_base_tokenizer() = default;

  /// Tokenizes the whole stream; afterwards the list holds the kept tokens in text order.
  void run(stream_ptr s) {
    stream_ = std::move(s);
    tokens_.clear();
    if (stream_) tokenize();
  }
  const token_list& list() const { return tokens_; }

protected:
  virtual void tokenize() = 0;

  /// Tries the scanners in order at each position until the end; a token whose text is empty is
  /// recognised and discarded. Throws parse_exception where none applies.
  template <std::size_t N>
  void run_scanners(const std::array<scanner, N>& scanners) {
    while (stream_->current < stream_->end) {
      token_ptr t;
      for (const scanner& s : scanners)
        if ((t = s())) break;
      if (!t) throw parse_exception();
      if (!t->text.empty()) tokens_.push_back(std::move(t));
    }
  }

  C peek() const { return *stream_->current; }
  token_ptr make(std::int32_t kind, const C* from) const {
    auto t = std::make_shared<typename base::token_type>();
    t->kind = kind;
    t->begin = from;
    t->end = stream_->current;
    t->text.assign(from, stream_->current);
    return t;
  }

  static bool is_digit(C c) { return c >= '0' && c <= '9'; }
  /// Letters: the ASCII letters and, since no locale is asked, every code unit above 0x7F.
  static bool is_letter(C c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 0x7F; }

  /// A run of TAB and SPACE, as one token of the given kind.
  token_ptr scan_blanks(std::int32_t kind) {
    const C* from = stream_->current;
    while (stream_->current < stream_->end && (peek() == '\t' || peek() == ' ')) ++stream_->current;
    if (stream_->current == from) return nullptr;
    return make(kind, from);
  }

  /// The first entry, in array order, whose whole text stands at the current position.
  token_ptr scan_literal(const entry_type* entries, std::size_t count) {
    const C* at = stream_->current;
    const std::size_t left = static_cast<std::size_t>(stream_->end - at);
    for (std::size_t i = 0; i < count; ++i) {
      const C* text = entries[i].text;
      if (text[0] != at[0]) continue;
      std::size_t n = 0;
      while (text[n] && n < left && text[n] == at[n]) ++n;
      if (text[n] || n == 0) continue;
      stream_->current = at + n;
      token_ptr t = make(entries[i].kind, at);
      t->value = entries[i].value;
      if (entries[i].drop) t->text.clear();
      return t;
    }
    return nullptr;
  }

  /// An optional sign and the digits after it; the value saturates at the 32-bit limits.
  token_ptr scan_integer() {
    const C* from = stream_->current;
    C c = peek();
    if (!is_digit(c) && c != '+' && c != '-') return nullptr;
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++stream_->current;
    }
    long long value = 0;
    constexpr long long kLimit = 2147483648LL;  // the magnitude of the lowest 32-bit value
    while (stream_->current < stream_->end && is_digit(peek())) {
      if (value < kLimit) value = value * 10 + (peek() - '0');
      if (value > kLimit) value = kLimit;
      ++stream_->current;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    token_ptr t = make(kIntegerToken, from);
    t->value = variant::of<long>(static_cast<long>(value));
    return t;
  }

  /// A letter or '_', then letters, digits, '-' and '_'.
  token_ptr scan_identifier() {
    const C* from = stream_->current;
    if (!is_letter(peek()) && peek() != '_') return nullptr;
    ++stream_->current;
    while (stream_->current < stream_->end) {
      C c = peek();
      if (!is_letter(c) && !is_digit(c) && c != '-' && c != '_') break;
      ++stream_->current;
    }
    return make(kIdentifierToken, from);
  }

  stream_ptr stream_;
  token_list tokens_;
};

/// Base of the parsers that read a token list into their output.
template <typename C>
class C_base_parser : public C_types_with_token<C> {
public:
  virtual ~C_base_parser() = default;
};

}  // namespace parse
}  // namespace vlo
