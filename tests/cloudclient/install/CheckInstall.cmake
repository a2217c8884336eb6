# Installed-package check of the cloud client, installed as its own component
# (see InstalledPackageCheck.cmake). Its public headers must not need curlpp, curl, jsoncpp or
# OpenSSL, and the sample settings file is installed with it.
set(PACKAGE VornelYunInterface)
set(INSTALL_COMPONENT VornelYunInterface)
set(PUBLIC_HEADERS
    VornelYunInterface.h
    session/VornelYunExport.h
    session/VornelYunOS.h
    session/VornelYunNetwork.h
    service/IVornelYunService.h
    service/CVornelYunService.h
    service/YunResultMsg.h
    account/YunAccountInfo.h
    account/VornelYunUserAccountService.h)
set(FORBIDDEN_INCLUDES "internal|curlpp|curl|json|openssl")
set(EXTRA_INSTALLED VornelYunInterface.conf)
set(CONSUMER_PROGRAM vornelyun_consumer)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/cmake/InstalledPackageCheck.cmake)
