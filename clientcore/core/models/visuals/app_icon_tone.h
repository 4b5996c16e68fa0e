#pragma once

// AppIconTone: the tints of icons, in their order. The records that classify things (a conversation kind, a
// capability) name a tone; the design system owns the light-theme and dark-theme colour of each and picks
// the one that fits the current brightness.

namespace velmora {

enum class AppIconTone { blue, violet, green, amber, rose };

}  // namespace velmora
