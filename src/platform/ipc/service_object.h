#pragma once
// The object exported at kObjectPath. Its scriptable slots and signals are
// the D-Bus interface; every slot checks its arguments and hands the call to
// the ProgramService's handler. Internal to talvo_ipc.

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QStringList>
#include <QObject>

#include <string>

#include "platform/ipc/device_requests.h"
#include "platform/ipc/program_handler.h"

namespace ipc {

class ProgramService;

class ServiceObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.talvo.QM640")

 public:
  explicit ServiceObject(ProgramService& owner);

 public Q_SLOTS:
  Q_SCRIPTABLE void Show();
  Q_SCRIPTABLE void SetLightControl(bool on);
  Q_SCRIPTABLE void QueryDevices(QByteArray& report);
  Q_SCRIPTABLE void GameStart(uint kind, uint value);
  Q_SCRIPTABLE void GameEnd(uint kind, uint value);
  Q_SCRIPTABLE void GameKill(uint kind, uint value);
  Q_SCRIPTABLE void GameDeath(uint kind, uint value);
  Q_SCRIPTABLE void AudioLevels(const QList<int>& levels);
  Q_SCRIPTABLE void AudioBytes(const QByteArray& data);
  Q_SCRIPTABLE void OpenUpdates();
  Q_SCRIPTABLE void InstallerReport(uint code, int value);

  // Device requests (the command-line tool); see device_requests.h.
  Q_SCRIPTABLE ipc::DeviceListRecords ListDevices();
  Q_SCRIPTABLE QByteArray DeviceInfo(const QString& kind);
  Q_SCRIPTABLE QByteArray Battery(const QString& kind);
  Q_SCRIPTABLE QByteArray GetDpi(const QString& kind, QByteArray& settings, int& profile);
  Q_SCRIPTABLE QByteArray SetDpi(const QString& kind, int stage, int dpi, QByteArray& settings, int& profile);
  Q_SCRIPTABLE void SetLight(const QString& kind, int mode, int colour, int brightness, int speed, int direction);
  Q_SCRIPTABLE QStringList ListProfiles(const QString& kind, int& selected);
  Q_SCRIPTABLE void SelectProfile(const QString& kind, const QString& name);
  Q_SCRIPTABLE QString ExportProfile(const QString& kind, const QString& name);
  Q_SCRIPTABLE QString ImportProfile(const QString& kind, const QString& title, const QString& document);
  Q_SCRIPTABLE QString ApplyProfile(const QString& kind, const QString& name, const QString& document);

 Q_SIGNALS:
  Q_SCRIPTABLE void LightState(bool on);
  Q_SCRIPTABLE void CompanionCommand(uint code, uint value);
  Q_SCRIPTABLE void CompanionStyle(uint red, uint green, uint blue);

 private:
  // The handler, or nullptr after a NotReady error reply has been sent.
  ProgramMessageHandler* Ready();
  void Game(int event, uint kind, uint value);
  void Refuse(const std::string& reason);
  // The device handler when the kind is one of the four and the window
  // listens; otherwise an error reply has been sent and the result is null.
  DeviceRequestHandler* DeviceReady(const QString& kind);
  // Sends the error reply of a result that is not done; true when done.
  bool Answer(const RequestResult& result);

  ProgramService& owner_;
};

}  // namespace ipc
