<?php

declare(strict_types=1);

namespace Shop\Payment;

use Shop\Order\Order;

interface PaymentGateway
{
    public function pay(Order $order): bool;
}
