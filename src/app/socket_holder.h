#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "link/exchange.h"
#include "link/stream_socket.h"

namespace tavrelo {

// Holds the one TCP client connection to the register and the exchange over it; created at
// start and never shown. A connection lost during an exchange is announced through
// OnConnectionLost, which Desktop connects to the windows that react to it.
class TForm1 : public QWidget {
  public:
    // `exchange` runs over `socket`.
    TForm1(std::unique_ptr<StreamSocket> socket, std::unique_ptr<Exchange> exchange,
           QWidget* parent = nullptr);
    ~TForm1() override;

    StreamSocket& ClientSocket1() { return *socket_; }
    Exchange& exchange() { return *exchange_; }

    // Called with the operator's message (Windows-1251) when an exchange meets a broken
    // connection, before the exchange returns.
    std::function<void(const std::string& message)> OnConnectionLost;

  private:
    // Passes the exchange's report on to OnConnectionLost.
    class LossReport final : public ConnectionLossHandler {
      public:
        explicit LossReport(TForm1& holder) : holder_(holder) {}
        void OnConnectionLost(const std::string& message, const std::string& detail) override;

      private:
        TForm1& holder_;
    };

    LossReport loss_report_{*this};  // outlives the exchange that reports to it
    std::unique_ptr<StreamSocket> socket_;
    std::unique_ptr<Exchange> exchange_;
};

}  // namespace tavrelo
