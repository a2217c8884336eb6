/*
 * The transfer interface's virtual destructor, defined out of line here.
 */
#include "transfer/IVornelYunFileTransfer.h"

IVornelYunFileTransfer::~IVornelYunFileTransfer() = default;
