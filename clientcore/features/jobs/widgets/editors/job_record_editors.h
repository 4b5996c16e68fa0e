#pragma once

// The list editors of a call task's plan: QuestionsEditor (what the agent asks), OutcomesEditor (how a call
// may end) and DataFieldsEditor (what the agent must capture), each an InlineListEditor over one of the job
// records with a card per row. A row turns every edit into a new record: texts trimmed, an optional text
// that is blank left out; a blank question, outcome or key goes out as "" for the form that submits to
// judge. What a row has no control for (a data field's ask-directly flag and extraction hints) passes
// through unchanged. When the caller hands a record back, a field whose text equals the new value apart
// from surrounding spaces is left as typed.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/widgets/editors/inline_list_editor.h"

namespace velmora::jobs {

class VariableTextField;

// What the rows of one editor share: the texts and the variables their fields know.
struct RecordRowsContext {
  std::shared_ptr<const AppLocalizations> texts;
  std::vector<std::string> variableKeys;
  std::map<std::string, std::string> variableValues;
  std::set<VariableTextField*> fields;
};

template <class T>
struct RecordEditorOptions {
  std::vector<T> items;
  std::function<void(const std::vector<T>&)> onChanged;
  std::vector<std::string> variableKeys;
  std::map<std::string, std::string> variableValues;
  bool showLabel = false;
};

template <class T>
class RecordListEditor : public InlineListEditor<T> {
 public:
  // Hands the rows' variable fields the keys the form knows now.
  void setVariableKeys(std::vector<std::string> keys);

 protected:
  RecordListEditor(std::shared_ptr<RecordRowsContext> context, const AppLocalizations& texts,
                   InlineListEditorOptions<T> options)
      : InlineListEditor<T>(texts, std::move(options)), context_(std::move(context)) {}
  std::shared_ptr<RecordRowsContext> context_;
};

class QuestionsEditor : public RecordListEditor<JobQuestion> {
 public:
  QuestionsEditor(std::shared_ptr<const AppLocalizations> texts, RecordEditorOptions<JobQuestion> options);

 private:
  QuestionsEditor(std::shared_ptr<RecordRowsContext> context,
                  const std::shared_ptr<const AppLocalizations>& texts,
                  RecordEditorOptions<JobQuestion>&& options);
};

class OutcomesEditor : public RecordListEditor<JobOutcome> {
 public:
  OutcomesEditor(std::shared_ptr<const AppLocalizations> texts, RecordEditorOptions<JobOutcome> options);

 private:
  OutcomesEditor(std::shared_ptr<RecordRowsContext> context,
                 const std::shared_ptr<const AppLocalizations>& texts,
                 RecordEditorOptions<JobOutcome>&& options);
};

class DataFieldsEditor : public RecordListEditor<JobDataField> {
 public:
  DataFieldsEditor(std::shared_ptr<const AppLocalizations> texts, RecordEditorOptions<JobDataField> options);

 private:
  DataFieldsEditor(std::shared_ptr<RecordRowsContext> context,
                   const std::shared_ptr<const AppLocalizations>& texts,
                   RecordEditorOptions<JobDataField>&& options);
};

// The record a row reports for its texts (the rules of the rows, without a widget).
JobQuestion questionFromTexts(const std::string& question, const std::string& purpose,
                              const std::string& followUp, const std::string& storeAs);
JobOutcome outcomeFromTexts(const JobOutcome& current, const std::string& outcome,
                            const std::string& description, const std::string& nextAction,
                            std::optional<bool> success = std::nullopt);
JobDataField dataFieldFromTexts(const JobDataField& current, const std::string& key,
                                const std::string& description, const std::string& enumValues,
                                std::optional<std::string> type = std::nullopt,
                                std::optional<bool> required = std::nullopt);

}  // namespace velmora::jobs
