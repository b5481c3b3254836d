// The suite's server as this system reaches it: by class identifier, with
// one process-wide reference and a liveness call before every use.

#include <gtest/gtest.h>

#include <vector>

#include "document/TabrixServer.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {
namespace {

// A server object that counts its references and answers the liveness
// call as told.
class TFakeServer final : public TNoDispatch<ITabrix> {
 public:
  explicit TFakeServer(std::vector<TFakeServer*>& alive) : FAlive(alive) { FAlive.push_back(this); }
  HRESULT QueryInterface(const TGUID& iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITabrix) {
      *object = static_cast<ITabrix*>(this);
      _AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::int32_t _AddRef() override { return ++Refs; }
  std::int32_t _Release() override {
    const std::int32_t count = --Refs;
    if (count == 0) {
      std::erase(FAlive, this);
      delete this;
    }
    return count;
  }
  HRESULT Activate() override { return S_OK; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT EditDocument(IStream*, const WideString&, std::int32_t*) override { return S_OK; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Ping() override {
    ++Pings;
    return Alive ? S_OK : E_FAIL;
  }
  HRESULT Reserved14() override { return E_NOTIMPL; }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }

  std::int32_t Refs = 0;
  int Pings = 0;
  bool Alive = true;

 private:
  ~TFakeServer() = default;
  std::vector<TFakeServer*>& FAlive;
};

class TabrixServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeTabrixServer();
    CoRegisterClassObject(CLASS_CoTabrix, nullptr);
  }
  // Registers a server class whose creations are counted.
  void Register() {
    CoRegisterClassObject(CLASS_CoTabrix, [this](const TGUID& iid, void** object) {
      ++creations;
      return (new TFakeServer(servers))->QueryInterface(iid, object);
    });
  }
  std::vector<TFakeServer*> servers;
  int creations = 0;
};

TEST_F(TabrixServerTest, WithoutARegisteredServerCreationRaisesTheComError) {
  try {
    CoTabrix::Create();
    FAIL() << "no server is registered";
  } catch (const EOleSysError& e) {
    EXPECT_STREQ(e.what(), "Class not registered");
  }
  EXPECT_THROW(GetTabrixServer(), EOleSysError);
  // Nothing is held after the failure: a later registration is used.
  Register();
  EXPECT_TRUE(GetTabrixServer());
  EXPECT_EQ(creations, 1);
}

TEST_F(TabrixServerTest, BothCreationAttemptsFailingRaisesFromTheSecond) {
  int attempts = 0;
  CoRegisterClassObject(CLASS_CoTabrix, [&](const TGUID&, void**) {
    ++attempts;
    return REGDB_E_CLASSNOTREG;
  });
  EXPECT_THROW(GetTabrixServer(), EOleSysError);
  EXPECT_EQ(attempts, 2);
}

TEST_F(TabrixServerTest, LiveServerIsKeptAndAskedAtEveryUse) {
  Register();
  TInterfacePtr<ITabrix> first = GetTabrixServer();
  TInterfacePtr<ITabrix> second = GetTabrixServer();
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(creations, 1);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->Pings, 2);
  // The process holds one reference, each caller one more.
  EXPECT_EQ(servers[0]->Refs, 3);
  first.Reset();
  second.Reset();
  EXPECT_EQ(servers[0]->Refs, 1);
  FreeTabrixServer();
  EXPECT_TRUE(servers.empty());
}

TEST_F(TabrixServerTest, DeadServerIsReleasedAndReplaced) {
  Register();
  GetTabrixServer();
  ASSERT_EQ(servers.size(), 1u);
  servers[0]->Alive = false;
  TInterfacePtr<ITabrix> server = GetTabrixServer();
  // Two servers were made and one lives: the dead one's reference was
  // given back.
  EXPECT_EQ(creations, 2);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_TRUE(servers[0]->Alive);
  EXPECT_EQ(server.Get(), servers[0]);
  EXPECT_EQ(servers[0]->Refs, 2);
}

}  // namespace
}  // namespace tabrix
