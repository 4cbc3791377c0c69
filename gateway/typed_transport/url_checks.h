#pragma once
// Checks on URL text that the client's own parsing lets through or reports with the URL
// repeated: credentials and control characters.

#include <string>
#include <string_view>

#include "gateway/base/url_text.h"  // HoldsControlCharacter, shared with the generic road

namespace gate {

// True when `url` carries a user name or password (any userinfo, even "user@" alone). Text the
// client cannot parse is judged by its authority, so that its refusal never repeats a password.
bool HoldsUserInfo(const std::string& url);

// True when `location`, resolved against `base` (both as the client would), carries a user name
// or password. False when either cannot be parsed: the client then refuses to follow by itself.
bool RedirectHoldsUserInfo(const std::string& base, const std::string& location);

}  // namespace gate
