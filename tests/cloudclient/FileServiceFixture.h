#pragma once
#include <memory>

#include "CloudClientTest.h"
#include "ScriptedHttpServer.h"
#include "VornelYunInterface.h"

// A file service bound to a login context with token "tok" and computer name "pc", both
// talking to a scripted double.
class FileServiceFixture : public CloudClientTest {
protected:
    // Where the storage service's requests go below the server.
    static constexpr const char* kStorageBase = "/openapi/storage/storageService";

    void SetUp() override {
        CloudClientTest::SetUp();
        os = std::make_unique<VornelYunOS>(server.BaseUrl());
        os->SetAccessToken(L"tok", L"pc");
        service = std::make_unique<VornelYunFileService>(server.BaseUrl());
        os->InitYunService(*service);
    }

    static ScriptedHttpServer::Response Answer(int status, const std::optional<std::string>& body) {
        ScriptedHttpServer::Response response;
        response.status = status;
        response.body = body;
        return response;
    }

    ScriptedHttpServer server;
    std::unique_ptr<VornelYunOS> os;
    std::unique_ptr<VornelYunFileService> service;
};
