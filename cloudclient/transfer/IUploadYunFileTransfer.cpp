/*
 * The upload interface's virtual destructor, defined out of line here.
 */
#include "transfer/IUploadYunFileTransfer.h"

IUploadYunFileTransfer::~IUploadYunFileTransfer() = default;
