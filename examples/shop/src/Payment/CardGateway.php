<?php

declare(strict_types=1);

namespace Shop\Payment;

class CardGateway extends AbstractGateway
{
    private int $limit = 100000;

    protected function charge(int $cents): bool
    {
        global $shopConfig;
        if (isset($shopConfig['card_limit'])) {
            $this->limit = (int) $shopConfig['card_limit'];
        }
        return $cents <= $this->limit;
    }
}
