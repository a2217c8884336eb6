/*
 * Defines the interface's virtual destructor, so services can be deleted through an
 * IVornelYunService pointer.
 */
#include "service/IVornelYunService.h"

IVornelYunService::~IVornelYunService() = default;
