#pragma once
#include <string>

namespace vornelyun {

class CYunRequest;

// The login that every request of the services carries after its own header lines: the
// computer name and the login token as a bearer. The one place where they are added.
struct CYunAuthorisation {
    // The order of the two lines as each service has always sent them.
    enum class Order { ComputerNameFirst, TokenFirst };

    std::wstring token;
    std::wstring computerName;

    // Appends "x-openapi-computername: <name>" and "Authorization: Bearer <token>" in `order`.
    void Authorise(CYunRequest& request, Order order = Order::ComputerNameFirst) const;
};

}  // namespace vornelyun
