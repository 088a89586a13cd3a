<?php

declare(strict_types=1);

namespace Shop\Catalog;

use Shop\Support\Money;

interface Sellable
{
    public function getSku(): string;

    public function getPrice(): Money;
}
