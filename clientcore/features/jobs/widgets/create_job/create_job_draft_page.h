#pragma once

// CreateJobDraftPage: the wizard's hub ("New call task"). The template's name, the objective (as a brief with
// a chip per variable once a template gave it, else as a field), the context folded away until asked for,
// and a row per section with what the draft holds there: details, recipients, when and from which number,
// voice and style, the call plan.

#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class CreateJobDraftPage : public Gtk::Box {
 public:
  // `editDetail` opens the details on a variable's field (a chip of the brief).
  CreateJobDraftPage(const CreateJobPage& wizard, std::function<void(const std::string& key)> editDetail);

 private:
  void objectiveBlock(const std::vector<std::string>& keys, const TextMap& samples);
  void contextBlock(const std::vector<std::string>& keys, const TextMap& samples);
  void sectionRows();
  std::string recipientSummary() const;
  std::string detailsSummary() const;

  CreateJobPage wizard_;
  std::function<void(const std::string& key)> editDetail_;
};

}  // namespace velmora::jobs
