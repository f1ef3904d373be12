/*
 * Owns the socket and the exchange, and relays the exchange's connection-loss report to
 * OnConnectionLost, dropping the detail text.
 */
#include "app/socket_holder.h"

namespace tavrelo {

TForm1::TForm1(std::unique_ptr<StreamSocket> socket, std::unique_ptr<Exchange> exchange,
               QWidget* parent)
    : QWidget(parent), socket_(std::move(socket)), exchange_(std::move(exchange)) {
    exchange_->set_connection_loss_handler(&loss_report_);
}

TForm1::~TForm1() = default;

void TForm1::LossReport::OnConnectionLost(const std::string& message, const std::string&) {
    // Nothing happens when no handler is set.
    if (holder_.OnConnectionLost) holder_.OnConnectionLost(message);
}

}  // namespace tavrelo
