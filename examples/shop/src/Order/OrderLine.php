<?php

declare(strict_types=1);

namespace Shop\Order;

use Shop\Catalog\Product;
use Shop\Support\Money;

class OrderLine
{
    public function __construct(
        private readonly Product $product,
        private int $quantity
    ) {
    }

    public function getProduct(): Product
    {
        return $this->product;
    }

    public function getQuantity(): int
    {
        return $this->quantity;
    }

    public function total(): Money
    {
        return $this->product->getPrice()->multiply($this->quantity);
    }
}
