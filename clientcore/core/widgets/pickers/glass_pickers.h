#pragma once

// The date and time pickers: a date, a month, a date with a time, or a time of day, each in the picker body
// (GlassPickerContent) inside the kit's sheet (a bottom sheet in a compact window, a centred panel with a
// close button in wider ones, at most 0.42 of the window's height). Every way of closing other than the
// confirm button gives nothing.
//
// The wheels follow the locale of `localeTag` (the default formatting locale when empty) and the desktop's
// 24-hour setting as the theme's DesktopAppearance reports it.

#include <optional>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/pickers/civil_date_time.h"
#include "engine/async/task.h"

namespace velmora::widgets {

struct DatePickerOptions {
  std::optional<CivilDateTime> minimum;
  std::optional<CivilDateTime> maximum;
  std::optional<std::string> title;
  std::string localeTag;
};

inline constexpr double kPickerHeightFactor = 0.42;

engine::Task<std::optional<CivilDateTime>> showGlassDatePicker(const ModalContext& context,
                                                               CivilDateTime initial,
                                                               DatePickerOptions options = {});
// The first day of the chosen month at midnight.
engine::Task<std::optional<CivilDateTime>> showGlassMonthYearPicker(const ModalContext& context,
                                                                    CivilDateTime initial,
                                                                    std::string localeTag = {});
engine::Task<std::optional<CivilDateTime>> showGlassDateTimePicker(const ModalContext& context,
                                                                   CivilDateTime initial,
                                                                   CivilDateTime minimum,
                                                                   CivilDateTime maximum, std::string title,
                                                                   std::string localeTag = {});
// The wheels start at today with the given hour and minute.
engine::Task<std::optional<TimeOfDay>> showGlassTimePicker(const ModalContext& context, TimeOfDay initial,
                                                           std::optional<std::string> title = std::nullopt,
                                                           std::string localeTag = {});

}  // namespace velmora::widgets
