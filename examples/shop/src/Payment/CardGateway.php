<?php

declare(strict_types=1);

namespace Shop\Payment;

use Shop\Payment\Internal\CardToken;

class CardGateway extends AbstractGateway
{
    private int $limit = 100000;

    public function tokenFor(string $cardNumber): CardToken
    {
        return new CardToken(hash('sha256', $cardNumber));
    }

    protected function charge(int $cents): bool
    {
        global $shopConfig;
        if (isset($shopConfig['card_limit'])) {
            $this->limit = (int) $shopConfig['card_limit'];
        }
        return $cents <= $this->limit;
    }
}
