/*
 * Builds a snapshot of possible recipients from the contacts cache, then adds the number of each
 * held conversation and recent call in list order, repeats included; later changes to those lists
 * do not reach it.
 */
#include "clientcore/features/phone/state/phone_recipient_sources.h"

#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/recents_notifier.h"

namespace velmora::phone {

RecipientSources recipientSources(engine::ProviderContainer& container) {
  RecipientSources sources = contactsCacheRecipientSources(container);
  for (const SMSConversation& conversation : container.read(messagesProvider).conversations)
    sources.conversations.push_back(conversation.phone);
  for (const CallHistoryItem& call : container.read(recentsProvider).items)
    sources.recentCalls.push_back(call.remoteNumber());
  return sources;
}

}  // namespace velmora::phone
