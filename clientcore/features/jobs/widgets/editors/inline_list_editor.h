#pragma once

// InlineListEditor<T>: the editor of an ordered list of records in the call-task forms (questions, outcomes,
// data fields). One row per item, built once by the caller's builder and kept by a row key, so that a row's
// own state (its fields, the focus) follows its item when rows are added, removed or moved; a text for the
// empty list and an add button. Each row has a remove button and "Move up" / "Move down" buttons (also
// Alt+Up and Alt+Down anywhere in the row), so every operation works from the keyboard.
//
// The editor never owns the caller's list: every change makes a new list, which the editor shows and hands
// to onChanged. setItems takes a list back from the caller: rows are added or dropped at the end to match
// its length and every row is given its item again.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct InlineListTexts {
  std::string label;
  bool showLabel = false;
  std::string emptyText;
  std::string addLabel;
  std::string removeTooltip;
};

// The widgets and row keys; the typed editor below supplies the items.
class InlineListFrame : public Gtk::Box {
 public:
  InlineListFrame(const AppLocalizations& texts, InlineListTexts options);

  std::size_t rowCount() const { return rows_.size(); }
  const std::vector<int>& rowKeys() const { return keys_; }
  Gtk::Widget& rowContent(std::size_t index) { return *rows_[index].content; }
  Gtk::Button& addButton() { return add_; }
  Gtk::Button& removeButton(std::size_t index) { return *rows_[index].remove; }
  Gtk::Button& moveUpButton(std::size_t index) { return *rows_[index].up; }
  Gtk::Button& moveDownButton(std::size_t index) { return *rows_[index].down; }
  Gtk::Label& emptyLabel() { return empty_; }

  void add();
  void remove(std::size_t index);
  // Moves the row at `from` before the row now at `to` (so `to` counts positions before the removal: row 0
  // below row 2 is a move to 3).
  void reorder(std::size_t from, std::size_t to);

 protected:
  virtual std::size_t itemCount() const = 0;
  virtual Gtk::Widget* buildRow(std::size_t index, int key) = 0;
  virtual void showItem(std::size_t index, Gtk::Widget& content) = 0;
  virtual void appendNewItem() = 0;
  virtual void eraseItem(std::size_t index) = 0;
  virtual void moveItem(std::size_t from, std::size_t to) = 0;
  virtual void emit() = 0;
  // Rows added or dropped at the end to match the items, then each given its item.
  void syncRows();
  std::size_t indexOfKey(int key) const;

 private:
  struct Row {
    int key = 0;
    Gtk::Box* holder = nullptr;
    Gtk::Widget* content = nullptr;
    Gtk::Button* remove = nullptr;
    Gtk::Button* up = nullptr;
    Gtk::Button* down = nullptr;
  };
  Row makeRow(std::size_t index);
  void updateRowControls();
  bool onRowKey(int key, GdkEventKey* event);

  const AppLocalizations& texts_;
  InlineListTexts options_;
  std::vector<Row> rows_;
  std::vector<int> keys_;
  int nextKey_ = 0;
  Gtk::Box rowsBox_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label empty_;
  Gtk::Button add_;
};

// A row's view of its item: given the item again whenever the caller hands the list back.
template <class T>
class InlineListRow : public Gtk::Box {
 public:
  InlineListRow() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {}
  virtual void take(const T& item) = 0;
};

template <class T>
struct InlineListEditorOptions {
  std::vector<T> items;
  std::function<void(const std::vector<T>&)> onChanged;
  InlineListTexts texts;
  std::function<T()> newItem;
  // The row of an item; `replace` puts a new record in that row's place.
  std::function<InlineListRow<T>*(const T& item, std::function<void(T)> replace)> itemBuilder;
};

template <class T>
class InlineListEditor : public InlineListFrame {
 public:
  InlineListEditor(const AppLocalizations& texts, InlineListEditorOptions<T> options)
      : InlineListFrame(texts, options.texts), options_(std::move(options)) {
    syncRows();
  }

  const std::vector<T>& items() const { return options_.items; }
  void setItems(std::vector<T> items) {
    options_.items = std::move(items);
    syncRows();
  }

 protected:
  std::size_t itemCount() const override { return options_.items.size(); }
  Gtk::Widget* buildRow(std::size_t index, int key) override {
    return options_.itemBuilder(options_.items[index], [this, key](T item) {
      const std::size_t at = indexOfKey(key);
      if (at >= options_.items.size()) return;
      options_.items[at] = std::move(item);
      emit();
    });
  }
  void showItem(std::size_t index, Gtk::Widget& content) override {
    static_cast<InlineListRow<T>&>(content).take(options_.items[index]);
  }
  void appendNewItem() override { options_.items.push_back(options_.newItem ? options_.newItem() : T{}); }
  void eraseItem(std::size_t index) override {
    options_.items.erase(options_.items.begin() + static_cast<std::ptrdiff_t>(index));
  }
  void moveItem(std::size_t from, std::size_t to) override {
    T moved = std::move(options_.items[from]);
    options_.items.erase(options_.items.begin() + static_cast<std::ptrdiff_t>(from));
    options_.items.insert(options_.items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  }
  void emit() override {
    if (options_.onChanged) options_.onChanged(options_.items);
  }

 private:
  InlineListEditorOptions<T> options_;
};

}  // namespace velmora::jobs
