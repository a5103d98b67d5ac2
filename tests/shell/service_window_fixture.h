#pragma once
// DeviceWindowTest with the program's D-Bus service on the test's private bus
// (ipc_test_support.cpp starts the bus): the window is made with the service
// and handles its requests; client_ is a second connection for the test to
// call the program through.

#include <QDBusConnection>
#include <QString>

#include <memory>

#include "device_window_fixture.h"
#include "ipc_test_support.h"
#include "platform/ipc/program_service.h"

namespace talvo::test {

template <typename Wnd = TestMainWnd>
class ServiceWindowTest : public DeviceWindowTest<Wnd> {
 protected:
  void BeforeWindow(const DeviceWindowPlan& plan) override {
    static int n = 0;
    ++n;
    const QString tag = QString::fromStdString(plan.folder);
    svcName_ = QStringLiteral("%1-svc%2").arg(tag).arg(n);
    clientName_ = QStringLiteral("%1-client%2").arg(tag).arg(n);
    svcBus_ = std::make_unique<QDBusConnection>(PrivateBusEnvironment::Bus().Connect(svcName_));
    client_ = std::make_unique<QDBusConnection>(PrivateBusEnvironment::Bus().Connect(clientName_));
    service_ = std::make_unique<ipc::ProgramService>(OnBus(*svcBus_, MakeTempDir("lock") / "l.lock"));
    ASSERT_TRUE(service_->TryBecomePrimary().primary);
  }
  std::unique_ptr<Wnd> MakeWindow() override { return std::make_unique<Wnd>(service_.get()); }
  void OnWindowCreated() override { service_->SetHandler(this->w_.get()); }
  void BeforeWindowGoes() override {
    if (service_) service_->SetHandler(nullptr);
  }
  void AfterWindowGone() override {
    service_.reset();
    svcBus_.reset();
    client_.reset();
    if (!svcName_.isEmpty()) QDBusConnection::disconnectFromBus(svcName_);
    if (!clientName_.isEmpty()) QDBusConnection::disconnectFromBus(clientName_);
  }

  QString svcName_, clientName_;
  std::unique_ptr<QDBusConnection> svcBus_, client_;
  std::unique_ptr<ipc::ProgramService> service_;
};

}  // namespace talvo::test
