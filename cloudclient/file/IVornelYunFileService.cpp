/*
 * Gives the abstract file service its one out-of-line destructor.
 */
#include "file/IVornelYunFileService.h"

IVornelYunFileService::~IVornelYunFileService() = default;
