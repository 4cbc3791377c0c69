#pragma once
// The body of one answer, held in memory up to a fixed limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gate {

// Growth never takes the capacity past the limit (no doubling beyond it), so an answer that is
// about to exceed the limit costs at most the limit itself.
class AnswerBody {
 public:
  explicit AnswerBody(std::size_t limit);

  void SetLimit(std::size_t limit) { limit_ = limit; }
  std::size_t Limit() const { return limit_; }

  // Empties the body; the room already made stays.
  void Clear() { text_.clear(); }
  // Makes room once for a body whose length the answer's head announced, at most the limit.
  void ReserveAnnounced(std::uint64_t announced);
  // Appends `bytes`, or returns false and appends nothing when they would take the body past
  // the limit.
  [[nodiscard]] bool Append(std::string_view bytes);

  std::string& Text() { return text_; }

 private:
  void GrowTo(std::size_t capacity);

  std::size_t limit_;
  std::string text_;
};

}  // namespace gate
