# Checks the dynamic symbol table of the cloud client: the public classes and free functions are
# there, the request layer, settings, JSON reading, encryption and platform helpers are not.
#
# Variables: LIBRARY (path of libVornelYunInterface.so), NM (the nm program).

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE symbols
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

set(required
    "VornelYunOS::Login"
    "VornelYunOS::ConnectToServer"
    "VornelYunOS::SetAccessToken"
    "VornelYunOS::InitYunService"
    "VornelYunOS::GetComputerName_yun[abi:cxx11]"
    "EnableVornelYunNetworkProxy"
    "DisableVornelYunNetworkProxy"
    "SetNetBreakHandlerFun_yun"
    "RedirectBodyHeader"
    "CVornelYunService::SetErrorMsgString"
    "CVornelYunService::SetReponseRetCode"
    "CVornelYunService::SetResponseCode"
    "YunResultMsg::DeSerilize"
    "VornelYunUserAccountService::GetAccountInfo"
    "YunAccountInfo::YunAccountInfo")
foreach(symbol ${required})
    string(FIND "${symbols}" "${symbol}(" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "${LIBRARY} does not export ${symbol}")
    endif()
endforeach()

set(forbidden
    "vornelyun::"
    "platform::"
    "(anonymous namespace)"
    " Crypter::")
foreach(pattern ${forbidden})
    string(FIND "${symbols}" "${pattern}" position)
    if(NOT position EQUAL -1)
        string(SUBSTRING "${symbols}" ${position} 160 context)
        message(FATAL_ERROR "${LIBRARY} exports an internal symbol matching '${pattern}': ${context}")
    endif()
endforeach()
message(STATUS "exported symbols are limited to the public interface")
