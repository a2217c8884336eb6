#include "SqlTransaction.h"

namespace yundrive {

SqlTransaction::SqlTransaction(DriveDatabase& database) : database_(database), guard_(database.Lock()) {
    database_.Prepare("BEGIN IMMEDIATE").Run();
}

SqlTransaction::~SqlTransaction() {
    if (!open_) return;
    try {
        database_.Prepare("ROLLBACK").Run();
    } catch (...) {
        // Nothing more can be done here; SQLite rolls back an unfinished transaction when the
        // connection next begins one.
    }
}

void SqlTransaction::Commit() {
    database_.Prepare("COMMIT").Run();
    open_ = false;
}

}  // namespace yundrive
