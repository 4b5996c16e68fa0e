/*
 * Passes a number on to the softphone or to its text thread; message() uses the host's openThread
 * when it is set and otherwise pushes the route from smsRouteOf().
 */
#include "clientcore/features/phone/widgets/phone_actions.h"

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/views/softphone_call.h"

namespace velmora::phone {

std::string smsRouteOf(const std::string& number) { return routes::sms(number); }

void PhoneActions::call(Gtk::Widget& from, const std::string& number, bool needsCallerId) const {
  widgets::callWithSoftphone(from, *container, *texts, number, needsCallerId);
}

void PhoneActions::message(const std::string& number) const {
  if (openThread) {
    openThread(number);
  } else {
    context.router().push(smsRouteOf(number));
  }
}

}  // namespace velmora::phone
