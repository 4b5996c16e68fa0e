#pragma once

// The loading shapes of the numbers pages, each under its own shimmer and presented to assistive technology
// as one container, laid out like what replaces them so that nothing jumps when the data arrives:
//   RegisteredNumbersSkeleton  "Your numbers", the status line's ghost (the height of a real status line)
//                              and a card of two 60 px rows with circular avatars
//   DialInRowSkeleton          one AI number row in its bordered card: the icon's circle, the number and
//                              country lines, and the room of the copy button
//   RequirementsSkeleton       the requirements form: the real country header, the review-time line and two
//                              document cards with their disabled upload button
//   DocumentsNoticeSkeleton    the documents notice of the search page while its status is read: title,
//                              banner and the disabled "Add documents" button
//
// Every skeleton owns its shapes; the pieces the tests measure carry automation ids.

#include <gtkmm/box.h>

#include <string>

#include "clientcore/core/widgets/skeletons/layout_ghost.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::numbers {

class RegisteredNumbersSkeleton : public Gtk::Box {
 public:
  static constexpr int kRowHeight = 60;
  static constexpr int kAvatar = 24;

  explicit RegisteredNumbersSkeleton(const AppLocalizations& texts);
  widgets::LayoutGhost& statusGhost() { return *ghost_; }

 private:
  widgets::LayoutGhost* ghost_ = nullptr;
};

class DialInRowSkeleton : public widgets::SkeletonContainer {
 public:
  DialInRowSkeleton();
};

class RequirementsSkeleton : public Gtk::Box {
 public:
  RequirementsSkeleton(const AppLocalizations& texts, const std::string& countryHeader);
};

class DocumentsNoticeSkeleton : public Gtk::Box {
 public:
  explicit DocumentsNoticeSkeleton(const AppLocalizations& texts);
};

}  // namespace velmora::numbers
