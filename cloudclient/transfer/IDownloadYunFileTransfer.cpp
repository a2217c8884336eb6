/*
 * Defines the interface's virtual destructor, so a download can be deleted through an interface
 * pointer.
 */
#include "transfer/IDownloadYunFileTransfer.h"

IDownloadYunFileTransfer::~IDownloadYunFileTransfer() = default;
