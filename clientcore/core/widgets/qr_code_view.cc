/*
 * Encodes a text once, at construction, into a square grid of dark and light cells, and paints
 * that grid on a white square whenever the widget draws. A text that cannot be encoded leaves the
 * grid empty and only the white square shows.
 */
#include "clientcore/core/widgets/qr_code_view.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

QrCodeView::QrCodeView(const std::string& text, const std::string& accessibleLabel, int size) {
  set_size_request(size, size);
  set_halign(Gtk::ALIGN_CENTER);
  widgets::setAccessibleName(*this, accessibleLabel);
  // Version 0 lets the library pick the smallest symbol that fits. It returns null on failure,
  // which leaves `modules_` at 0.
  if (QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M)) {
    modules_ = code->width;
    cells_.resize(static_cast<std::size_t>(modules_) * static_cast<std::size_t>(modules_));
    // Only the lowest bit of each byte tells dark from light; the others describe the module's
    // role.
    for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
  }
}

bool QrCodeView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double side = std::min(get_allocated_width(), get_allocated_height());
  const double x0 = (get_allocated_width() - side) / 2;
  const double y0 = (get_allocated_height() - side) / 2;
  cr->set_source_rgb(1, 1, 1);
  cr->rectangle(x0, y0, side, side);
  cr->fill();
  if (modules_ == 0) return true;
  // Whole pixels per module keep the edges sharp; what is left over widens the quiet zone.
  const int total = modules_ + 2 * kQuietModules;
  // With 200 pixels and 25 modules, 200 / 33 rounds down to 6, so the code takes 150 and leaves 25
  // on each side.
  const double module = std::max(1.0, std::floor(side / total));
  const double offset = (side - module * modules_) / 2;
  cr->set_source_rgb(0, 0, 0);
  for (int row = 0; row < modules_; ++row) {
    for (int column = 0; column < modules_; ++column) {
      if (dark(row, column))
        cr->rectangle(x0 + offset + column * module, y0 + offset + row * module, module, module);
    }
  }
  cr->fill();
  return true;
}

}  // namespace velmora::widgets
