#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/receptionist_result_api.h"

namespace velmora {

engine::Task<ReceptionistCallResult> ApiClient::getReceptionistCallResult(
    ReceptionistResultTarget target, std::optional<engine::CancelToken> cancel) {
  return ReceptionistResultApi(httpClient()).read(std::move(target), std::move(cancel));
}

}  // namespace velmora
