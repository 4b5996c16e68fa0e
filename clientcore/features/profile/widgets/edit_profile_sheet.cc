/*
 * Builds the edit-profile sheet and the avatar picker over it as GTK widgets driven by coroutines.
 * showEditProfileSheet() opens the sheet and waits for it; inside, typing and saving change the
 * text controllers, error texts and busy flags, and update() brings the widgets in line with them.
 * save() runs the name request first and the e-mail request after it, and the sheet closes through
 * its handle on success. openPicker() runs pickAvatar(), whose callbacks hand over the upload or
 * removal and close the sheet as well. Spawned work is tied to the alive token of the widget that
 * started it.
 */
#include "clientcore/features/profile/widgets/edit_profile_sheet.h"

#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/images/remote_image_providers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/profile_avatar.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/profile/state/profile_edits_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::profile {
namespace {

constexpr std::string_view kLog = "EditProfile";

// Takes the first character of the trimmed name, or of the e-mail when the name is blank, and
// returns it in upper case; with both blank the result is empty.
std::string initialOf(const std::string& name, const std::string& email) {
  std::string source = utils::trimmedCopy(name);
  if (source.empty()) source = utils::trimmedCopy(email);
  // The g_utf8 calls below need valid UTF-8, so other bytes give an empty result. A name that is
  // not valid does not fall back to the e-mail.
  if (source.empty() || !g_utf8_validate(source.c_str(), static_cast<gssize>(source.size()), nullptr))
    return {};
  const char* start = source.c_str();
  const char* end = g_utf8_next_char(start);
  // Combining marks stay with their letter: "e" followed by U+0301 is 1 + 2 bytes, so end - start
  // is 3 and both are upper-cased together. The terminating zero ends the loop for a one-letter
  // name.
  while (*end) {
    const GUnicodeType type = g_unichar_type(g_utf8_get_char(end));
    if (type != G_UNICODE_NON_SPACING_MARK && type != G_UNICODE_SPACING_MARK &&
        type != G_UNICODE_ENCLOSING_MARK)
      break;
    end = g_utf8_next_char(end);
  }
  // The upper-case text is a new allocation that g_free() releases after the copy, and it can be
  // longer than the source: "ß" becomes "SS".
  gchar* upper = g_utf8_strup(start, end - start);
  std::string result(upper);
  g_free(upper);
  return result;
}

engine::Task<void> pickAvatar(widgets::ModalContext modal, engine::ProviderContainer& container,
                              bool hasAvatar, std::function<void(std::string)> onImage,
                              std::function<void()> onRemove);

// The content of the edit sheet. What the user typed lives in the text controllers and not in the
// fields, so the e-mail and password fields can be replaced or removed without losing it.
class EditProfileSheetContent : public Gtk::Box {
 public:
  EditProfileSheetContent(widgets::ModalContext modal, engine::ProviderContainer& container,
                          engine::Router& router, EditProfileSheetOptions options,
                          engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        modal_(modal),
        container_(container),
        router_(router),
        options_(std::move(options)),
        handle_(handle),
        ref_(container),
        nameText_(std::make_shared<widgets::TextController>(options_.name)),
        emailText_(std::make_shared<widgets::TextController>(options_.email)),
        passwordText_(std::make_shared<widgets::TextController>()) {
    const AppLocalizations& t = *modal_.texts;
    widgets::setAutomationId(*this, "profile.edit.sheet");
    // The fields keep the sheets' inset from its edges.
    set_margin_start(24);
    set_margin_end(24);
    set_margin_bottom(16);
    auto* avatar = Gtk::make_managed<widgets::ProfileAvatar>(
        container.read(remoteImageLoaderProvider),
        widgets::ProfileAvatarOptions{.initial = initialOf(options_.name, options_.email),
                                      .avatarUrl = options_.avatarUrl,
                                      .size = 80,
                                      .letterRole = theme::TextRole::headlineMedium,
                                      .glyphSize = 36,
                                      .pictureAutomationId = "profile.edit.avatar.picture"});
    auto* avatarTarget = Gtk::make_managed<widgets::TapTarget>();
    avatarTarget->add(*avatar);
    avatarTarget->setOnTap([this] { openPicker(); });
    avatarTarget->set_halign(Gtk::ALIGN_CENTER);
    widgets::setAccessibleName(*avatarTarget, t.profileEditprofilesheetTapToChange());
    widgets::setAutomationId(*avatarTarget, "profile.edit.avatar");
    pack_start(*avatarTarget, Gtk::PACK_SHRINK);
    auto* change = Gtk::make_managed<Gtk::Button>();
    widgets::setGlyphAndLabel(*change, widgets::Glyph::videoCamera, 18,
                              t.profileEditprofilesheetTapToChange());
    change->get_style_context()->add_class(std::string(theme::css::kTextButton));
    change->set_halign(Gtk::ALIGN_CENTER);
    widgets::setAutomationId(*change, "profile.edit.change_photo");
    change->signal_clicked().connect([this] { openPicker(); });
    pack_start(*change, Gtk::PACK_SHRINK);

    // Enter looks email_ up through this at the moment it is pressed, since buildEmail() may have
    // put another widget there by then.
    name_ = Gtk::make_managed<widgets::AppTextField>(
        modal_.texts, widgets::AppTextFieldOptions{
                          .label = t.editProfileSheetNameFieldLabel(),
                          .controller = nameText_,
                          .inputAction = widgets::InputAction::next,
                          .capitalization = widgets::Capitalization::words,
                          .autofillHints = {"name"},
                          .clearButton = true,
                          .autofocus = true,
                          .inputFormatters = {widgets::lengthLimitFormatter(kDisplayNameMaxLength)},
                          .onChanged = [this](const std::string&) { edited(true); },
                          .onSubmitted = [this](const std::string&) { email_->editable().grab_focus(); },
                      });
    widgets::setAutomationId(*name_, "profile.edit.name");
    pack_start(*name_, Gtk::PACK_SHRINK);
    emailSlot_.set_orientation(Gtk::ORIENTATION_VERTICAL);
    pack_start(emailSlot_, Gtk::PACK_SHRINK);
    passwordSlot_.set_orientation(Gtk::ORIENTATION_VERTICAL);
    pack_start(passwordSlot_, Gtk::PACK_SHRINK);
    save_ = Gtk::make_managed<widgets::BusyButton>(t.commonSave(), theme::css::kFilledButton);
    widgets::setAutomationId(*save_, "profile.edit.save");
    save_->signal_clicked().connect([this] { startSave(); });
    pack_start(*save_, Gtk::PACK_SHRINK);
    // The save button has to exist by now, because update() uses save_ without a null check. The
    // field starts read-only with the helper text, until the provider says that e-mail changes are
    // available.
    buildEmail(false);
    engine::watchWidget(ref_, emailChangeAvailableProvider, GTK_WIDGET(gobj()),
                        [this](const engine::AsyncValue<bool>& value) {
                          const bool available = value.hasValue() && !value.hasError() && value.value();
                          // An unchanged answer keeps the widget, and with it the cursor and focus
                          // of someone typing.
                          if (available != fields().emailChangeAvailable || !email_) buildEmail(available);
                        });
    show_all();
    update();
  }

 private:
  // A snapshot for the rules in EditProfileFields: the starting values, the text as typed now and
  // the busy state. It does not follow later typing, so code that has waited calls fields() again.
  EditProfileFields fields() const {
    return {.startName = options_.name,
            .startEmail = options_.email,
            .name = nameText_->text(),
            .email = emailText_->text(),
            .password = passwordText_->text(),
            .emailChangeAvailable = emailAvailable_,
            .busy = savingName_ || changingEmail_};
  }

  void buildEmail(bool available) {
    emailAvailable_ = available;
    widgets::clear(emailSlot_);
    const AppLocalizations& t = *modal_.texts;
    email_ = Gtk::make_managed<widgets::AppTextField>(
        modal_.texts,
        widgets::AppTextFieldOptions{
            .label = t.editProfileSheetEmailFieldLabel(),
            .controller = emailText_,
            .hint = t.profileEditprofilesheetEnterYourEmail(),
            .helper = available ? std::nullopt : std::optional<std::string>(t.authEmailChangeUnavailable()),
            .keyboardType = widgets::KeyboardType::emailAddress,
            .autofillHints = available ? std::vector<std::string>{"email"} : std::vector<std::string>{},
            .clearButton = available,
            .readOnly = !available,
            .onChanged = [this](const std::string&) { edited(false); },
            .onSubmitted =
                [this](const std::string&) {
                  // A changed address still needs the current password, so Enter goes to that
                  // field; otherwise it saves.
                  if (fields().emailChanged()) {
                    if (password_) password_->editable().grab_focus();
                  } else {
                    startSave();
                  }
                },
            .autocorrect = false,
            .suggestions = false,
        });
    widgets::setAutomationId(*email_, "profile.edit.email");
    emailSlot_.pack_start(*email_, Gtk::PACK_SHRINK);
    email_->show_all();
    update();
  }

  // The password field reports here with false too, so typing in either field clears the error
  // they share.
  void edited(bool nameField) {
    if (nameField) {
      nameError_.reset();
    } else {
      emailError_.reset();
    }
    update();
  }

  // Has to run after a change to an error or a busy flag, or the sheet goes on showing the old
  // one. The password field is created and deleted here, as the address starts or stops counting
  // as changed.
  void update() {
    const EditProfileFields now = fields();
    if (name_) name_->setError(nameError_);
    const bool changed = now.emailChanged();
    // While the password field is there, the shared error goes under it instead of under the
    // address.
    if (email_) email_->setError(changed ? std::nullopt : emailError_);
    if (changed && !password_) {
      const AppLocalizations& t = *modal_.texts;
      password_ = Gtk::make_managed<widgets::AppTextField>(
          modal_.texts, widgets::AppTextFieldOptions{
                            .label = t.profileEditprofilesheetCurrentPassword(),
                            .controller = passwordText_,
                            .helper = t.profileEditprofilesheetRequiredToChangeEmail(),
                            .autofillHints = {"password"},
                            .password = true,
                            .onChanged = [this](const std::string&) { edited(false); },
                            .onSubmitted = [this](const std::string&) { startSave(); },
                        });
      widgets::setAutomationId(*password_, "profile.edit.password");
      passwordSlot_.pack_start(*password_, Gtk::PACK_SHRINK);
      password_->show_all();
    } else if (!changed && password_) {
      // Deleting the widget takes it out of passwordSlot_, and the pointer must be null for the
      // next change to create a new one. passwordText_ is not emptied, so a typed password is back
      // if the address changes again.
      delete password_;
      password_ = nullptr;
    }
    if (password_) password_->setError(emailError_);
    save_->setBusy(now.busy);
    save_->set_sensitive(now.canSave());
  }

  void startSave() { engine::spawn(save(), alive_, "edit profile save"); }

  engine::Task<void> save() {
    const AppLocalizations& t = *modal_.texts;
    const EditProfileFields now = fields();
    // Enter in a field gets here without the button, so the busy check is needed here too.
    if (now.busy) co_return;
    // Checked before the name is sent: with a new name, a new address and no password, nothing is
    // saved and only the error appears.
    if (now.emailChanged() && now.password.empty()) {
      emailError_ = t.profileEditprofilesheetFillEmailAndPassword();
      update();
      co_return;
    }
    if (now.nameChanged()) {
      engine::Task<bool> saving = saveName();
      if (!co_await std::move(saving)) co_return;
    }
    // Read anew, because the fields can still be edited while the name request runs.
    if (fields().emailChanged()) {
      engine::Task<void> changing = changeEmail();
      co_await std::move(changing);
    } else {
      // Without an e-mail change the sheet is done; with one, changeEmail() closes it, and only on
      // success.
      handle_.close(true);
    }
  }

  engine::Task<bool> saveName() {
    const EditProfileFields now = fields();
    if (!now.nameValid() || !now.nameChanged()) co_return false;
    const std::string name = utils::trimmedCopy(now.name);
    // Raises busy in fields(), so update() shows it on the button and a second save() returns at
    // once.
    savingName_ = true;
    nameError_.reset();
    update();
    // The save is the session's: closing the sheet ends this wait, and the name still lands on the You tab.
    engine::Task<void> request = container_.read(profileEditsProvider.notifier()).saveName(name);
    // settle() gives a failure back as an outcome instead of throwing, so the busy flag is lowered
    // in both cases.
    engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
    savingName_ = false;
    if (outcome.failed()) {
      // A 401 sets no text but still returns false, so the sheet stays open and the e-mail change
      // does not run.
      if (!engine::http::hasHttpStatus(outcome.error(), 401))
        nameError_ = getPublicErrorMessage(outcome.error(), *modal_.texts);
      update();
      co_return false;
    }
    update();
    co_return true;
  }

  engine::Task<void> changeEmail() {
    const AppLocalizations& t = *modal_.texts;
    // The address is trimmed and the password taken as typed. Both are copies, so typing during
    // the request changes neither what was sent nor the address passed to the next screen.
    const std::string email = utils::trimmedCopy(emailText_->text());
    const std::string password = passwordText_->text();
    // Checked again, since either text may have been emptied while the name was being saved.
    if (email.empty() || password.empty()) {
      emailError_ = t.profileEditprofilesheetFillEmailAndPassword();
      update();
      co_return;
    }
    changingEmail_ = true;
    emailError_.reset();
    update();
    const std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
    engine::Task<void> request = auth->changeEmail(email, password);
    engine::JobOutcome<void> outcome = co_await engine::settle(std::move(request));
    if (outcome.failed()) {
      devLog("Failed to change email", kLog,
             {.level = LogLevel::error, .error = engine::describeException(outcome.error())});
      // Lowered on failure only: after a success the sheet closes, and until then it stays busy
      // against a second request.
      changingEmail_ = false;
      if (!engine::http::hasHttpStatus(outcome.error(), 401))
        emailError_ = getErrorMessage(outcome.error(), t);
      update();
      co_return;
    }
    // Shown from the widget that opened the sheet, because the sheet itself is about to close.
    widgets::AppNotificationOverlay::show(
        modal_.from, t.profileEditprofilesheetVerificationCodeSentToYourNe(), false, true);
    // The router is taken out of the members first: closing may destroy the sheet, and the push
    // after it uses only this reference and the local address.
    engine::Router& router = router_;
    handle_.close(true);
    router.push(routes::settingsConfirmEmailChange, email);
  }

  // The picker opens on top of this sheet. A choice closes both: the picker closes first, then the
  // callback hands over the upload or removal and closes this sheet with true, without saving the
  // text fields. An unset callback is skipped.
  void openPicker() {
    engine::spawn(pickAvatar(
                      widgets::ModalContext{modal_.navigator, modal_.texts, *this}, container_,
                      !options_.avatarUrl.empty(),
                      // The picker outlives nothing of this sheet: it keeps the callbacks and the handle.
                      [upload = options_.onAvatarUpload, handle = handle_](std::string path) {
                        if (upload) upload(std::move(path));
                        handle.close(true);
                      },
                      [remove = options_.onAvatarRemove, handle = handle_] {
                        if (remove) remove();
                        handle.close(true);
                      }),
                  alive_, "avatar picker");
  }

  widgets::ModalContext modal_;
  engine::ProviderContainer& container_;
  engine::Router& router_;
  EditProfileSheetOptions options_;
  engine::DialogHandle handle_;
  engine::Ref ref_;
  std::shared_ptr<widgets::TextController> nameText_;
  std::shared_ptr<widgets::TextController> emailText_;
  std::shared_ptr<widgets::TextController> passwordText_;
  widgets::AppTextField* name_ = nullptr;
  widgets::AppTextField* email_ = nullptr;
  // Null while the address is unchanged; update() creates and deletes it. Like the other fields it
  // is managed by the container it is packed in, not by this pointer.
  widgets::AppTextField* password_ = nullptr;
  widgets::BusyButton* save_ = nullptr;
  // Fixed places between the name and the button, so a field built later still appears in its
  // order.
  Gtk::Box emailSlot_;
  Gtk::Box passwordSlot_;
  std::optional<std::string> nameError_;
  std::optional<std::string> emailError_;
  bool emailAvailable_ = false;
  bool savingName_ = false;
  bool changingEmail_ = false;
  // Must stay last: members are destroyed in reverse order, so the token goes first, while the
  // members that the spawned work uses still exist.
  engine::AliveToken alive_;
};

// The picker's rows; a chosen image or the removal closes it before the callback runs.
class AvatarPickerContent : public Gtk::Box {
 public:
  AvatarPickerContent(widgets::ModalContext modal, engine::ProviderContainer& container, bool hasAvatar,
                      std::function<void(std::string)> onImage, std::function<void()> onRemove,
                      engine::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        modal_(modal),
        container_(container),
        onImage_(std::move(onImage)),
        onRemove_(std::move(onRemove)),
        handle_(handle) {
    const AppLocalizations& t = *modal_.texts;
    widgets::setAutomationId(*this, "profile.avatar.picker");
    std::vector<Gtk::Widget*> rows;
    auto row = [&](widgets::Glyph glyph, const std::string& title, const char* id,
                   std::function<void()> onTap, std::optional<widgets::ThemeColor> colour = std::nullopt) {
      auto* tile = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{
                 .icon = glyph, .iconColor = colour, .title = title, .onTap = std::move(onTap)});
      widgets::setAutomationId(*tile, id);
      rows.push_back(tile);
    };
    row(widgets::Glyph::videoCamera, t.avatarPickerTakePhoto(), "profile.avatar.camera", [] {
      // The desktop's image picker has no camera capture; the picker stays open.
      devLog("The camera is not available for the avatar on this desktop", kLog,
             {.level = LogLevel::error, .sendRemote = true, .error = "StateError: no camera source"});
    });
    row(widgets::Glyph::fileText, t.avatarPickerChooseFromGallery(), "profile.avatar.gallery",
        [this] { engine::spawn(choose(), alive_, "avatar file"); });
    if (hasAvatar) {
      row(
          widgets::Glyph::trash, t.avatarPickerRemovePhoto(), "profile.avatar.remove",
          [this] {
            // Copied out first, because closing may destroy this object and onRemove_ with it.
            const std::function<void()> remove = onRemove_;
            handle_.close(true);
            if (remove) remove();
          },
          widgets::ThemeColor::role(&theme::AppColors::danger));
    }
    pack_start(*Gtk::make_managed<widgets::GroupedRows>(rows, 60), Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Every way out before the close leaves the picker open: no file dialog, one that could not be
  // shown, or a cancelled choice.
  engine::Task<void> choose() {
    const std::shared_ptr<engine::platform::FileSelector> files = container_.read(fileSelectorProvider);
    if (!files) {
      devWarn("No file dialog on this desktop; the avatar cannot be chosen", kLog);
      co_return;
    }
    const AppLocalizations& t = *modal_.texts;
    engine::Task<std::optional<std::string>> choosing = files->openFile(engine::platform::FileDialogRequest{
        .title = t.profileEditprofilesheetProfilePhoto(),
        .filters = {{.label = t.profileEditprofilesheetProfilePhoto(),
                     .patterns = {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif", "*.PNG", "*.JPG", "*.JPEG"},
                     .mimeTypes = {"image/png", "image/jpeg", "image/webp", "image/gif"}}}});
    engine::JobOutcome<std::optional<std::string>> chosen = co_await engine::settle(std::move(choosing));
    if (chosen.failed()) {
      devWarn("The file dialog could not be shown", kLog, nullptr, engine::describeException(chosen.error()));
      co_return;
    }
    if (!chosen.value()) co_return;  // cancelled: the picker stays
    // The callback and the path are locals from here on, since the close may destroy this object
    // before the callback runs.
    const std::function<void(std::string)> image = onImage_;
    const std::string path = *chosen.value();
    handle_.close(true);
    if (image) image(path);
  }

  widgets::ModalContext modal_;
  engine::ProviderContainer& container_;
  std::function<void(std::string)> onImage_;
  std::function<void()> onRemove_;
  engine::DialogHandle handle_;
  engine::AliveToken alive_;
};

// Waits until the picker is closed. Its result is dropped, because choices travel through the
// callbacks. The container is held by reference and must outlive the sheet.
engine::Task<void> pickAvatar(widgets::ModalContext modal, engine::ProviderContainer& container,
                              bool hasAvatar, std::function<void(std::string)> onImage,
                              std::function<void()> onRemove) {
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal,
      [modal, &container, hasAvatar, onImage, onRemove](engine::DialogHandle handle) -> Gtk::Widget* {
        return Gtk::make_managed<AvatarPickerContent>(modal, container, hasAvatar, onImage, onRemove, handle);
      },
      widgets::BottomSheetOptions{.title = modal.texts->profileEditprofilesheetProfilePhoto()});
  co_await std::move(sheet);
}

}  // namespace

// The options move into the builder, which gives a copy to the content it creates; container and
// router are only referenced and must last until the sheet has closed.
engine::Task<bool> showEditProfileSheet(widgets::ModalContext modal, engine::ProviderContainer& container,
                                        engine::Router& router, EditProfileSheetOptions options) {
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal,
      [modal, &container, &router,
       options = std::move(options)](engine::DialogHandle handle) -> Gtk::Widget* {
        return Gtk::make_managed<EditProfileSheetContent>(modal, container, router, options, handle);
      },
      widgets::BottomSheetOptions{.title = modal.texts->profileEditTitle()});
  const std::optional<bool> closed = co_await std::move(sheet);
  // A sheet closed without a result gives no value, which counts as false.
  co_return closed.value_or(false);
}

}  // namespace velmora::profile
