#include "gateway/typed_transport/answer_body.h"

#include <algorithm>

namespace gate {

AnswerBody::AnswerBody(std::size_t limit) : limit_(limit) {}

void AnswerBody::ReserveAnnounced(std::uint64_t announced) {
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(announced, limit_));
  if (wanted > text_.capacity()) GrowTo(wanted);
}

bool AnswerBody::Append(std::string_view bytes) {
  if (bytes.size() > limit_ - std::min(text_.size(), limit_)) return false;
  const std::size_t needed = text_.size() + bytes.size();
  if (needed > text_.capacity()) GrowTo(std::min(std::max(needed, 2 * text_.capacity()), limit_));
  text_.append(bytes);
  return true;
}

void AnswerBody::GrowTo(std::size_t capacity) {
  // std::string::reserve may round a request up to twice the old capacity; a fresh string
  // takes the capacity asked for, so the body moves into one.
  std::string grown;
  grown.reserve(capacity);
  grown.append(text_);
  text_.swap(grown);
}

}  // namespace gate
