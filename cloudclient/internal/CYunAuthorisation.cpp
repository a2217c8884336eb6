/*
 * Adds the login header lines to a request: the computer name is always added, and the bearer
 * token goes before or after it as the order asks.
 */
#include "internal/CYunAuthorisation.h"

#include "internal/CYunRequest.h"
#include "internal/YunProtocol.h"

namespace vornelyun {

void CYunAuthorisation::Authorise(CYunRequest& request, Order order) const {
    if (order == Order::TokenFirst) request.AddHeader(kHeaderAuthorization, kBearerPrefix + token);
    request.AddHeader(kHeaderComputerName, computerName);
    if (order == Order::ComputerNameFirst) request.AddHeader(kHeaderAuthorization, kBearerPrefix + token);
}

}  // namespace vornelyun
