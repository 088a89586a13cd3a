<?php

declare(strict_types=1);

namespace Shop\Payment;

use Acme\Log\Logger;
use Shop\Order\Order;

abstract class AbstractGateway implements PaymentGateway
{
    protected Logger $logger;

    public function __construct(?Logger $logger = null)
    {
        $this->logger = $logger ?? new Logger('payment');
    }

    abstract protected function charge(int $cents): bool;

    public function pay(Order $order): bool
    {
        $cents = $order->total()->getCents();
        if ($cents <= 0) {
            return false;
        }
        $ok = $this->charge($cents);
        if ($ok) {
            $order->markPaid();
        }
        $this->logger->info($ok ? 'paid' : 'failed');
        return $ok;
    }
}
