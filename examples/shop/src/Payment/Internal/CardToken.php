<?php

declare(strict_types=1);

namespace Shop\Payment\Internal;

/**
 * A card token of the payment module. The module is a unit: its inner classes are meant for
 * the gateways only.
 */
final class CardToken
{
    public function __construct(private string $value)
    {
    }

    public function getValue(): string
    {
        return $this->value;
    }
}
