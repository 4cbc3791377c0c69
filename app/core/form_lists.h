#pragma once
// The items of the window's two drop-down lists, `bramka` and `language`, in list order. The
// commands read a selection by its position; upo-fetch names the items on its command line.
// The production gateway is the one selected when the window opens.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/base/gateway_hosts.h"
#include "gateway/contract/gate_enums.h"

namespace app {

struct GatewayItem {
  std::string_view caption;      // as the list shows it
  std::string_view name;         // upo-fetch's --gateway value
  std::string (*endpointUrl)();  // the endpoint that the build's gateway hosts give
};

inline constexpr int kProductionGateway = 0;
inline constexpr int kTestGateway = 1;

inline constexpr std::array<GatewayItem, 2> kGatewayItems{{
    {"MF", "mf", &gate::ProductionEndpointUrl},
    {"Test", "test", &gate::TestEndpointUrl},
}};

// Selected when the window opens ("pl").
inline constexpr int kDefaultLanguage = 0;

struct LanguageItem {
  std::string_view name;   // as the list shows it; upo-fetch's --lang value; the Soap road sends it
  gate::language2 member;  // what the typed road sends for the item's position
};

inline constexpr std::array<LanguageItem, 3> kLanguageItems{{
    {"pl", gate::language2::pl2},
    {"en", gate::language2::en2},
    {"de", gate::language2::de2},
}};

// The item at a list position; none outside the list.
template <typename Item, std::size_t N>
constexpr const Item* ItemAt(const std::array<Item, N>& items, int position) {
  return position >= 0 && static_cast<std::size_t>(position) < N ? &items[static_cast<std::size_t>(position)]
                                                                 : nullptr;
}

// The position of the item named `name`; none when no item is.
template <typename Item, std::size_t N>
constexpr std::optional<int> PositionOf(const std::array<Item, N>& items, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (items[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

template <typename Item, std::size_t N>
std::vector<std::string> ItemNames(const std::array<Item, N>& items) {
  std::vector<std::string> names;
  for (const Item& item : items) names.emplace_back(item.name);
  return names;
}

}  // namespace app
