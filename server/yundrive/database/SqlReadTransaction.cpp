#include "SqlReadTransaction.h"

namespace yundrive {

SqlReadTransaction::SqlReadTransaction(DriveDatabase& database)
    : database_(database), guard_(database.Lock()) {
    database_.Prepare("BEGIN").Run();
}

SqlReadTransaction::~SqlReadTransaction() {
    try {
        // Nothing was written: ending it only lets go of the moment it read.
        database_.Prepare("ROLLBACK").Run();
    } catch (...) {
        // SQLite ends an unfinished transaction when the connection next begins one.
    }
}

}  // namespace yundrive
