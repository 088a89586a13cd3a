<?php

declare(strict_types=1);

namespace Shop\Catalog;

use Shop\Support\Money;

/**
 * A product that can be put into an order.
 */
final class Product implements Sellable
{
    public const MAX_NAME_LENGTH = 80;

    private string $sku;
    private string $name;
    private Money $price;
    private ?Category $category = null;

    public function __construct(string $sku, string $name, Money $price)
    {
        if (strlen($name) > self::MAX_NAME_LENGTH) {
            throw new \InvalidArgumentException("Name too long: $name");
        }
        $this->sku = $sku;
        $this->name = $name;
        $this->price = $price;
    }

    public function getSku(): string
    {
        return $this->sku;
    }

    public function getName(): string
    {
        return $this->name;
    }

    public function getPrice(): Money
    {
        return $this->price;
    }

    /**
     * @param Category $category the category the product belongs to
     * @return static
     */
    public function withCategory(Category $category): static
    {
        $copy = clone $this;
        $copy->category = $category;
        return $copy;
    }

    public function getCategory(): ?Category
    {
        return $this->category;
    }
}
